#pragma once
// The worker port over one thread of its own with a first-in-first-out queue. Each finished work
// is announced to the main window with a posted message that carries nothing; the window's
// handler calls RunCompleted, which runs the completions in order. A message that somebody else
// posts only makes the window look at an empty list.
//
// The queue, the thread's state and the work given to it live in one shared block that the thread
// holds until it ends, so a thread still under way after Stop's wait touches nothing that has
// gone. A thread starts with the first work and ends after `idleMilliseconds` without work; the
// next work starts a new one, so that an agent at rest has its window's thread alone.
#include <cstdint>
#include <memory>

#include "platform/win32/window_win32.h"
#include "platform/worker.h"

namespace platform {

class Win32Worker final : public IWorker {
public:
    // The message goes to `window`'s handle as it is when work is first given.
    Win32Worker(const Win32Window& window, std::uint32_t doneMessage,
                std::uint32_t idleMilliseconds = kIdleMilliseconds);
    // Stops without waiting if Stop was not called.
    ~Win32Worker() override;
    Win32Worker(const Win32Worker&) = delete;
    Win32Worker& operator=(const Win32Worker&) = delete;

    void Submit(Work work, Done done) override;
    void RunCompleted() override;
    bool Stop(std::uint32_t milliseconds) override;
    std::stop_token StopToken() const override;

    // Whether a thread of the worker exists now (it takes work, or waits for more).
    bool HasThread() const;

private:
    struct Shared;

    const Win32Window& window_;
    std::uint32_t doneMessage_;
    std::shared_ptr<Shared> shared_;
    bool delivering_ = false;
};

}  // namespace platform
