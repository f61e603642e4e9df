#include "platform/win32/worker_win32.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/scoped_flag.h"

namespace platform {

namespace {

struct Job {
    IWorker::Work work;
    IWorker::Done done;
};

struct Finished {
    IWorker::Done done;
    std::exception_ptr failure;
};

}  // namespace

struct Win32Worker::Shared {
    std::mutex lock;
    std::condition_variable wake;   // work queued, or the stop
    std::condition_variable ended;  // the thread has ended
    std::deque<Job> queue;
    std::deque<Finished> completed;
    std::stop_source stop;
    HWND window = nullptr;
    UINT message = 0;
    std::uint32_t idleMilliseconds = IWorker::kIdleMilliseconds;
    // A thread takes work or waits for it. Once it has left its loop it touches nothing of the
    // block but the end of its own function, so the next Submit may join it under the lock.
    bool running = false;
    std::thread thread;

    // Runs one work and files its completion; false once the window has ended.
    bool RunOne(Job job) {
        Finished finished{std::move(job.done), nullptr};
        try {
            if (job.work) {
                job.work(stop.get_token());
            }
        } catch (...) {
            finished.failure = std::current_exception();
        }
        // What the work held goes here, on the thread that used it.
        job.work = nullptr;
        HWND target = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stop.stop_requested()) {
                return false;
            }
            completed.push_back(std::move(finished));
            target = window;
        }
        ::PostMessageW(target, message, 0, 0);
        return true;
    }

    static void Loop(std::shared_ptr<Shared> self) {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> hold(self->lock);
                const bool woken = self->wake.wait_for(
                    hold, std::chrono::milliseconds(self->idleMilliseconds),
                    [&] { return !self->queue.empty() || self->stop.stop_requested(); });
                if (!woken || self->stop.stop_requested()) {
                    // Nothing to do for a while, or the end: the thread goes.
                    self->running = false;
                    break;
                }
                job = std::move(self->queue.front());
                self->queue.pop_front();
            }
            if (!self->RunOne(std::move(job))) {
                std::lock_guard<std::mutex> hold(self->lock);
                self->running = false;
                break;
            }
        }
        self->ended.notify_all();
    }
};

Win32Worker::Win32Worker(const Win32Window& window, std::uint32_t doneMessage,
                         std::uint32_t idleMilliseconds)
    : window_(window), doneMessage_(doneMessage), shared_(std::make_shared<Shared>()) {
    shared_->message = doneMessage_;
    shared_->idleMilliseconds = idleMilliseconds;
}

Win32Worker::~Win32Worker() {
    Stop(0);
}

void Win32Worker::Submit(Work work, Done done) {
    std::unique_lock<std::mutex> hold(shared_->lock);
    if (shared_->stop.stop_requested()) {
        return;
    }
    if (shared_->window == nullptr) {
        shared_->window = window_.Handle();
    }
    shared_->queue.push_back({std::move(work), std::move(done)});
    if (!shared_->running) {
        if (shared_->thread.joinable()) {
            shared_->thread.join();  // the thread that ended for want of work, on its way out
        }
        try {
            shared_->thread = std::thread(Shared::Loop, shared_);
            shared_->running = true;
        } catch (const std::system_error&) {
            // No thread to be had: the work runs here, late but in order, rather than never.
            Job job = std::move(shared_->queue.front());
            shared_->queue.pop_front();
            hold.unlock();
            shared_->RunOne(std::move(job));
            return;
        }
    }
    hold.unlock();
    shared_->wake.notify_one();
}

void Win32Worker::RunCompleted() {
    if (delivering_) {
        return;
    }
    const platform::ScopedFlag scoped(delivering_);
    for (;;) {
        Finished next;
        {
            std::lock_guard<std::mutex> hold(shared_->lock);
            if (shared_->completed.empty() || shared_->stop.stop_requested()) {
                return;
            }
            next = std::move(shared_->completed.front());
            shared_->completed.pop_front();
        }
        try {
            if (next.done) {
                next.done(next.failure);
            }
        } catch (...) {
            // The failure ends this call; the completions after it come with the next message.
            ::PostMessageW(window_.Handle(), doneMessage_, 0, 0);
            throw;
        }
    }
}

bool Win32Worker::Stop(std::uint32_t milliseconds) {
    // Stop callbacks (a device request called off) run here, on the caller's thread. From now on
    // the thread files no completion and takes no more work.
    shared_->stop.request_stop();
    std::deque<Job> dropped;
    std::deque<Finished> undelivered;
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        dropped.swap(shared_->queue);
        undelivered.swap(shared_->completed);
    }
    shared_->wake.notify_all();
    dropped.clear();
    undelivered.clear();

    bool ended = true;
    {
        std::unique_lock<std::mutex> hold(shared_->lock);
        ended = shared_->ended.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                        [&] { return !shared_->running; });
    }
    if (shared_->thread.joinable()) {
        if (ended) {
            shared_->thread.join();
        } else {
            // It holds the shared block and its work until it ends.
            shared_->thread.detach();
        }
    }
    return ended;
}

bool Win32Worker::HasThread() const {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return shared_->running;
}

std::stop_token Win32Worker::StopToken() const {
    return shared_->stop.get_token();
}

}  // namespace platform
