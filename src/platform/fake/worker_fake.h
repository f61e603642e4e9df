#pragma once
// A worker without a thread. At once (the default), Submit runs the work and then its completion
// before it returns; on demand, work waits in the queue until a test runs it, so that a test can
// let other events happen while a match or a device request is "under way".
//
// Stop does what the system's worker does: the work not yet begun goes, and so do the completions
// not yet delivered; a work under way (Take) is asked to stop and runs to its end with its token
// stopped, unless it is `blocked` for longer than the stop's budget: then Stop answers false and
// the work is let go, to end later (RunWork) with nothing coming back of it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <utility>

#include "platform/worker.h"

namespace platform {

class FakeWorker final : public IWorker {
public:
    void Submit(Work work, Done done) override;
    void RunCompleted() override;
    bool Stop(std::uint32_t milliseconds) override;
    std::stop_token StopToken() const override { return stop_.get_token(); }

    // --- On demand ---
    bool onDemand = false;
    // Runs the work under way, or else the first waiting work; its completion then waits for
    // RunCompleted (none after the stop). False when there is none.
    bool RunWork();
    // The first waiting work begins and stays under way, as on a thread of its own, until RunWork
    // or Stop. False when no work waits or one is under way already.
    bool Take();
    bool UnderWay() const { return underWay_.has_value(); }
    // How long the work under way would take to end once asked to stop, in milliseconds; 0: at
    // once.
    std::uint32_t blocked = 0;
    // Runs the first waiting work and the completions: what the window sees when it is done.
    bool RunNext();
    // Runs every waiting work and completion, including what they submit meanwhile.
    void RunAll();
    std::size_t Waiting() const { return queue_.size(); }
    std::size_t Completed() const { return completed_.size(); }

    int submitted = 0;
    int stops = 0;
    std::uint32_t lastStopBudget = 0;

private:
    struct Job {
        Work work;
        Done done;
    };
    struct Finished {
        Done done;
        std::exception_ptr failure;
    };

    Finished Run(Job job);

    std::optional<Job> underWay_;
    std::deque<Job> queue_;
    std::deque<Finished> completed_;
    std::stop_source stop_;
    bool delivering_ = false;
};

}  // namespace platform
