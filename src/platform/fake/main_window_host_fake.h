#pragma once
// A main window that runs in no time: it records each run and what the resource source was while
// it ran, and lets a test act while it runs.
#include <functional>
#include <vector>

#include "app/StopSignal.h"
#include "platform/main_window_host.h"
#include "platform/modules.h"

namespace platform {

class FakeMainWindowHost final : public IMainWindowHost {
public:
    explicit FakeMainWindowHost(const IModules& modules) : modules_(modules) {}

    void RunMainWindow(IStopSignal& stopSignal) override {
        resourceModuleDuringRun.push_back(modules_.ResourceModule());
        if (whileRunning) {
            whileRunning(stopSignal);
        }
    }
    void UnregisterMainWindowClass() override { ++classCleanUps; }

    std::vector<ModuleHandle> resourceModuleDuringRun;  // one element per run
    int classCleanUps = 0;
    std::function<void(IStopSignal&)> whileRunning;

private:
    const IModules& modules_;
};

}  // namespace platform
