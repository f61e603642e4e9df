#pragma once
// A worker without a thread. At once (the default), Submit runs the work and then its completion
// before it returns; on demand, work waits in the queue until a test runs it, so that a test can
// let other events happen while a match or a device request is "under way".
#include <cstddef>
#include <deque>
#include <exception>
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
    // Runs the first waiting work; its completion then waits for RunCompleted. False when no work
    // waits.
    bool RunWork();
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

    std::deque<Job> queue_;
    std::deque<Finished> completed_;
    std::stop_source stop_;
    bool delivering_ = false;
};

}  // namespace platform
