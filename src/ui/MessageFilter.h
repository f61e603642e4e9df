#pragma once
// Which messages the agent's windows act on, by the way a message reached them.
//
// Any program of the desktop can post a message to the agent's windows, and send one from its
// own thread. For most messages that is harmless: their parameters are numbers, and the handlers
// treat them as such (a command, a timer, a mouse message, an atom). A few carry the address of
// a record in the receiving process in lParam, and the system hands them to a window only from
// the window's own thread: a control's notification (WM_NOTIFY), an owner-drawn control's
// requests (WM_DRAWITEM, WM_MEASUREITEM) and the new DPI with its suggested bounds
// (WM_DPICHANGED). Arriving posted or from another thread, such a message holds an address
// that somebody else chose, and reading it would read whatever lies there, or end the agent.
// Those are not acted on. Neither are the messages of a window's own life: its creation
// (WM_CREATE, WM_INITDIALOG, whose lParam is an address too) and its end (WM_DESTROY,
// WM_NCDESTROY). The system sends them only from the window's own thread, inside the calls that
// create and destroy it; posted, or sent by another thread, they are forged, and acting on one
// would end a living window's work or take a stranger's number for the window's object.
// Two messages with parameters from outside stay: WM_DEVICECHANGE,
// which the system sends from other threads and processes by design (its records are copied
// into the agent by the system and read only within their own size), and the shell's media
// message, whose parameters are read only through the shell's lock.
#include <cstdint>

namespace ui {

enum class Arrival {
    kSentByOwnThread,    // sent (or dispatched) by the window's own thread
    kSentByOtherThread,  // sent by another thread of this or another process
    kPosted,             // taken from the thread's queue, where anybody may have put it
};

// Whether the message comes only from the window's own thread: its lParam is an address only
// that thread can give, or it belongs to the window's creation or end.
bool OnlyFromOwnThread(std::uint32_t message);

// Whether a window of the agent may act on the message as it arrived.
bool MayActOn(std::uint32_t message, Arrival arrival);

}  // namespace ui
