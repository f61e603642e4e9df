#pragma once
// The one place where the agent's thread turns away messages that carry somebody else's
// addresses (the rule is ui::MayActOn). It works in two halves:
//
// - Posted messages: a thread message hook (WH_GETMESSAGE) on the agent's thread, installed for
//   the run of the main window. It sees every message that any message loop of the thread takes
//   from the queue, before it is dispatched, for every window of the thread, the controls
//   included; a refused message becomes WM_NULL there. A check in a message loop of our own would
//   not do: the main window runs as a modal dialog, so the system's dialog loop takes its
//   messages, and so do the loops of every message box, menu and nested dialog the agent shows.
// - Sent messages never pass a queue or the hook; they arrive at the window procedure directly.
//   The dialog host asks, for each message, whether another thread sent it. InSendMessageEx
//   alone answers for the whole thread: while the thread handles a message from another thread,
//   the messages its own controls send it (WM_DRAWITEM, WM_NOTIFY) count as sent too, and a list
//   would be painted blank. A call hook (WH_CALLWNDPROC) on the thread, which the system tells
//   for each sent message whether the thread itself sent it, settles those.
//
// Only the posted half needs the first hook; without the call hook, the procedures' half refuses
// rather more than it must.
#include "platform/win32/win32.h"

class ThreadMessageFilter {
public:
    // Installs the hook on the calling thread.
    ThreadMessageFilter();
    ThreadMessageFilter(const ThreadMessageFilter&) = delete;
    ThreadMessageFilter& operator=(const ThreadMessageFilter&) = delete;
    ~ThreadMessageFilter();

    // False when the system refused a hook (the procedures' half still works).
    bool Active() const { return hook_ != nullptr && senderHook_ != nullptr; }

private:
    HHOOK hook_;
    HHOOK senderHook_;
};

// For a window procedure: whether it may act on the message it is handling, by who sent it.
// A message that another thread sent and that the rule refuses gets no handler. Posted messages
// that the rule refuses do not arrive here: the thread's filter made them WM_NULL.
bool MayActOnArrivedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
