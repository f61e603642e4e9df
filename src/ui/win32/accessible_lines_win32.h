#pragma once
// The lines of a list control for accessibility clients: an IAccessible of the program's own,
// served through WM_GETOBJECT for the control's client area, whose children are the lines. The
// system's own proxy would do for a plain list, but not for the lines that the program draws
// itself: it cannot know that a line is a check box, nor whether it is ticked, and Wine has no
// proxy for list boxes and list views at all. UI Automation reads the same object through its
// bridge from MSAA.
//
// Children are numbered from 1 (child 0 is the list itself); child n is line n - 1.
#include <optional>

#include "platform/accessible.h"
#include "platform/win32/win32.h"

// What the object reads of one list control, on the control's thread.
class IWin32AccessibleLines {
public:
    virtual int LineCount() = 0;
    virtual platform::AccessibleItem Line(int line) = 0;
    // The line with the focus rectangle, and the selected line; -1 for none.
    virtual int FocusLine() = 0;
    virtual int SelectedLine() = 0;
    // The line's rectangle in the control's client coordinates; false when it has none.
    virtual bool LineRect(int line, RECT& client) = 0;
    // The line at a point of the client area; -1 for none.
    virtual int LineAt(POINT client) = 0;
    // Makes the line the selected one, as a click would (without switching anything).
    virtual void SelectLine(int line) = 0;
    // The line's default action (a check box's switch); false when it has none.
    virtual bool DoDefaultAction(int line) = 0;

protected:
    ~IWin32AccessibleLines() = default;
};

class AccessibleLinesObject;

// Serves the object for one control and raises the events of its lines. The object that a
// client holds outlives neither the control nor this server in what it reads: at Detach it is
// disconnected and answers every later call with a failure.
class Win32AccessibleLinesServer {
public:
    Win32AccessibleLinesServer() = default;
    Win32AccessibleLinesServer(const Win32AccessibleLinesServer&) = delete;
    Win32AccessibleLinesServer& operator=(const Win32AccessibleLinesServer&) = delete;
    ~Win32AccessibleLinesServer() { Detach(); }

    void Attach(HWND control, IWin32AccessibleLines& lines);
    void Detach();

    // WM_GETOBJECT: the answer for a request of the client area's object; none for any other
    // request, which goes to the control's own handling.
    std::optional<LRESULT> OnGetObject(WPARAM flags, LPARAM objectId);

    // A line's check box changed (EVENT_OBJECT_STATECHANGE for its child). The moves of the
    // focus rectangle and of the selection are the list control's own events.
    void NotifyStateChange(int line) const;

private:
    HWND control_ = nullptr;
    IWin32AccessibleLines* lines_ = nullptr;
    AccessibleLinesObject* object_ = nullptr;  // one reference held while attached
};
