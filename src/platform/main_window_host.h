#pragma once
// The agent's main window as start-up sees it: constructed, run modally until it closes and
// destroyed, and its window class cleaned up at exit.
class IStopSignal;

namespace platform {

class IMainWindowHost {
public:
    virtual ~IMainWindowHost() = default;
    // Runs the main window until it closes; its timer polls `stopSignal`.
    virtual void RunMainWindow(IStopSignal& stopSignal) = 0;
    // Unregisters the main window's class if this process registered it.
    virtual void UnregisterMainWindowClass() = 0;
};

}  // namespace platform
