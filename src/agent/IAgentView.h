#pragma once
// The agent's view, as the core drives it: the main window that shows the chooser's rows and
// the notification-area icon. The core decides when the window is shown or hidden; the view
// only does it.
#include <string>

class IAgentView {
public:
    virtual ~IAgentView() = default;

    // Shows the window (with the rows the list holds now); a shown window stays where it is.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Brings the shown window to the front.
    virtual void BringToFront() = 0;
    virtual bool IsShown() const = 0;
    // The agent's end has begun: the open dialogs, box and menu close, none opens any more, and
    // the icon goes. Once is enough; later calls change nothing.
    virtual void Quiet() = 0;
    // The agent has ended: the window closes.
    virtual void Close() = 0;
    // A notification of the icon (a balloon) with the title and the text; nothing once quiet.
    virtual void Notify(const std::u16string& title, const std::u16string& text) = 0;
};
