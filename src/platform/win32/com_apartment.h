#pragma once
// The thread's membership of a single-threaded COM apartment, for as long as the object lives.
// A window thread that serves accessibility objects to other processes needs one: the objects
// are marshalled to the clients, and their calls arrive through the thread's message loop.
#include <objbase.h>

#include "platform/win32/late_libraries.h"
#include "platform/win32/win32.h"

namespace platform::win32 {

class ScopedComApartment {
public:
    ScopedComApartment()
        : joined_(SUCCEEDED(late::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ScopedComApartment() {
        if (joined_) {
            late::CoUninitialize();
        }
    }
    ScopedComApartment(const ScopedComApartment&) = delete;
    ScopedComApartment& operator=(const ScopedComApartment&) = delete;
    // False when the thread could not join (it belongs to another kind of apartment already).
    bool Joined() const { return joined_; }

private:
    bool joined_;
};

// The same membership, joined only when the thread first needs it: the agent's window thread
// joins when a client first asks one of its windows for an accessibility object, not before. A
// window thread in a single-threaded apartment dispatches its messages under the apartment's
// rules; an agent that no client reads stays as it was without one (under Wine, the list of a
// window shown while the tray menu's loop ran was painted blank in an apartment).
class LazyComApartment {
public:
    LazyComApartment() : previous_(current_) { current_ = this; }
    ~LazyComApartment() {
        current_ = previous_;
        if (joined_) {
            late::CoUninitialize();
        }
    }
    LazyComApartment(const LazyComApartment&) = delete;
    LazyComApartment& operator=(const LazyComApartment&) = delete;

    // Joins the calling thread's apartment of the innermost LazyComApartment alive on it, once;
    // nothing when there is none.
    static void JoinNow() {
        LazyComApartment* scope = current_;
        if (scope != nullptr && !scope->tried_) {
            scope->tried_ = true;
            scope->joined_ = SUCCEEDED(late::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        }
    }

private:
    static inline thread_local LazyComApartment* current_ = nullptr;
    LazyComApartment* previous_;
    bool tried_ = false;
    bool joined_ = false;
};

}  // namespace platform::win32
