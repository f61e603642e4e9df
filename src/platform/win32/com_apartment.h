#pragma once
// The thread's membership of a single-threaded COM apartment, for as long as the object lives.
// A window thread that serves accessibility objects to other processes needs one: the objects
// are marshalled to the clients, and their calls arrive through the thread's message loop.
#include <objbase.h>

#include "platform/win32/win32.h"

namespace platform::win32 {

class ScopedComApartment {
public:
    ScopedComApartment()
        : joined_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ScopedComApartment() {
        if (joined_) {
            ::CoUninitialize();
        }
    }
    ScopedComApartment(const ScopedComApartment&) = delete;
    ScopedComApartment& operator=(const ScopedComApartment&) = delete;
    // False when the thread could not join (it belongs to another kind of apartment already).
    bool Joined() const { return joined_; }

private:
    bool joined_;
};

}  // namespace platform::win32
