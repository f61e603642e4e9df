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
// Those are not acted on. Two messages with parameters from outside stay: WM_DEVICECHANGE,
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

// Whether lParam of the message is an address that only the window's own thread can give.
bool CarriesOwnThreadAddress(std::uint32_t message);

// Whether a window of the agent may act on the message as it arrived.
bool MayActOn(std::uint32_t message, Arrival arrival);

}  // namespace ui
