#include "platform/fake/worker_fake.h"

#include "platform/scoped_flag.h"

namespace platform {

FakeWorker::Finished FakeWorker::Run(Job job) {
    Finished finished{std::move(job.done), nullptr};
    try {
        if (job.work) {
            job.work(stop_.get_token());
        }
    } catch (...) {
        // An exception from the work reaches the completion as its argument; null means success.
        finished.failure = std::current_exception();
    }
    return finished;
}

void FakeWorker::Submit(Work work, Done done) {
    if (stop_.stop_requested()) {
        return;
    }
    ++submitted;
    queue_.push_back({std::move(work), std::move(done)});
    if (!onDemand) {
        RunAll();
    }
}

void FakeWorker::RunCompleted() {
    // A completion that submits work gets here again through RunAll. Returning leaves the new
    // result to the outer loop, so completions do not nest.
    if (delivering_) {
        return;
    }
    const platform::ScopedFlag scoped(delivering_);
    while (!completed_.empty() && !stop_.stop_requested()) {
        // Taken out of the queue before the call, because the completion may call Stop, which
        // clears it.
        Finished next = std::move(completed_.front());
        completed_.pop_front();
        if (next.done) {
            next.done(next.failure);
        }
    }
}

bool FakeWorker::Stop(std::uint32_t milliseconds) {
    ++stops;
    lastStopBudget = milliseconds;
    queue_.clear();
    completed_.clear();
    stop_.request_stop();
    if (!underWay_ || blocked > milliseconds) {
        return !underWay_;  // a work still under way is let go
    }
    Job job = std::move(*underWay_);
    underWay_.reset();
    Run(std::move(job));  // it ends, and nothing comes back of it
    return true;
}

bool FakeWorker::Take() {
    if (underWay_ || queue_.empty() || stop_.stop_requested()) {
        return false;
    }
    underWay_ = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool FakeWorker::RunWork() {
    if (underWay_) {
        Job job = std::move(*underWay_);
        underWay_.reset();
        Finished finished = Run(std::move(job));
        if (!stop_.stop_requested()) {
            completed_.push_back(std::move(finished));
        }
        return true;
    }
    if (queue_.empty() || stop_.stop_requested()) {
        return false;
    }
    Job job = std::move(queue_.front());
    queue_.pop_front();
    completed_.push_back(Run(std::move(job)));
    return true;
}

bool FakeWorker::RunNext() {
    if (!RunWork()) {
        return false;
    }
    RunCompleted();
    return true;
}

void FakeWorker::RunAll() {
    // A completion may submit more work; in the at-once mode that work runs here too.
    while (RunNext()) {
    }
    RunCompleted();
}

}  // namespace platform
