#pragma once
// What the agent's view asks of the agent core: the user's requests made in the window. The core
// owns the agent's life and the window's visibility; the view passes the user's wishes on.
class CVazezozeData;

class IAgentCore {
public:
    virtual ~IAgentCore() = default;

    // The user's OK in the chooser (the button, Enter, a double-click on a row); `always`: the
    // box "always use this program" was ticked.
    virtual void LaunchSelected(bool always) = 0;
    // The configuration, for the properties dialog's copy.
    virtual const CVazezozeData& Configuration() const = 0;
    // "Bring to front": the window is shown, or raised when it is shown already.
    virtual void ShowByUser() = 0;
    // "Send to back", Escape, the close box: the window hides; the agent runs on.
    virtual void HideByUser() = 0;
    // The window has been painted (the first paint of the window shown at its creation).
    virtual void OnPainted() = 0;
    // Exit: the agent ends.
    virtual void Exit() = 0;
};
