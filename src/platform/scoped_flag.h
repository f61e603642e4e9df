#pragma once
// A flag that is set for the length of a scope, and cleared when the scope is left, by a return
// or an exception. It tells a call from inside the scope (a completion that submits more work, a
// box that is asked for while one is open) from one that starts afresh.

namespace platform {

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace platform
