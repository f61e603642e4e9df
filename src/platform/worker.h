#pragma once
// Work that must not hold the window thread (a medium with very many files, a device request that
// the driver answers late or never) runs on a worker: one queue, first in first out, and one
// thread that takes the work from it. What the work found comes back to the window thread, where
// its completion runs, in the order in which the work was given.
//
// Work runs while the window thread goes on with other messages, so it owns or shares everything
// it touches and never borrows from the window; only its completion, on the window thread,
// touches the window's state. Every work given completes: its completion runs also when the work
// failed, and is told why, so that whoever waits for the work never waits for ever.
//
// The thread exists only while there is work: it ends after a while without any, and the next
// work starts a new one.
#include <cstdint>
#include <exception>
#include <functional>
#include <stop_token>

namespace platform {

class IWorker {
public:
    // Runs on the worker; the token reports the window's end, when the work should give up.
    using Work = std::function<void(std::stop_token)>;
    // Runs on the window thread once its work has run: `failure` is what the work threw (any
    // exception, no memory included), null when it ran to its end.
    using Done = std::function<void(const std::exception_ptr& failure)>;
    // How long the thread waits for more work before it ends.
    static constexpr std::uint32_t kIdleMilliseconds = 60'000;

    virtual ~IWorker() = default;

    // Queues `work` behind the work given before. Once it has run, `done` runs on the window
    // thread from RunCompleted, after the completions of all earlier work. Empty work is allowed:
    // its completion then simply keeps its place in the order. After Stop, nothing is queued.
    virtual void Submit(Work work, Done done) = 0;

    // On the window thread, when the worker's message reaches the window: runs the completions of
    // the work that has run, in order, a failed work's with its failure. A completion that throws
    // ends the call with its exception; the completions after it run at the next call. A call
    // made from inside a completion returns at once: the outer call goes on with the rest, so
    // that the order holds.
    virtual void RunCompleted() = 0;

    // The window's end. Work not yet begun is dropped with its completion, the work under way is
    // asked to stop (its token), and the call waits at most `milliseconds` for it to end. No
    // completion runs after this. True when the worker has ended; false when work is still under
    // way, which then keeps everything it shares until it ends.
    virtual bool Stop(std::uint32_t milliseconds) = 0;

    // The token that every work gets: it reports a stop once Stop has been called. Whoever can
    // call off a wait of the work (a device request) hooks onto it with a std::stop_callback.
    virtual std::stop_token StopToken() const = 0;
};

}  // namespace platform
