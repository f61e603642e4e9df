#include "contract/worker_contract.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

using platform::IWorker;

namespace {

// What the work and the completions did, in the order they did it; the work writes from its own
// thread.
class Log {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> hold(lock_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() {
        std::lock_guard<std::mutex> hold(lock_);
        return entries_;
    }
    // Counts over the copy that Entries() returns; holding lock_ here as well would lock it twice
    // in one thread, which std::mutex does not allow. Only the start is compared: "done" matches
    // "done 3" and "done 3 elsewhere", but not "late done".
    std::size_t Count(const std::string& prefix) {
        std::size_t count = 0;
        for (const std::string& entry : Entries()) {
            count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }

private:
    std::mutex lock_;
    std::vector<std::string> entries_;
};

}  // namespace

TEST_P(WorkerContract, WorkRunsInItsOrderAndEachCompletionComesBackAfterItOnTheWindowsSide) {
    Log log;
    const std::thread::id window = std::this_thread::get_id();
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        Worker().Submit(
            [&log, n](std::stop_token stop) {
                log.Add(stop.stop_requested() ? "work " + n + " stopped" : "work " + n);
            },
            [&log, n, window](const std::exception_ptr&) {
                log.Add(std::this_thread::get_id() == window ? "done " + n
                                                             : "done " + n + " elsewhere");
            });
    }
    // "done 3 elsewhere" counts too, so a completion on the wrong thread ends the wait and then
    // fails the exact comparison below.
    ASSERT_TRUE(rig->DeliverUntil([&] { return log.Count("done") == 5; }));
    std::vector<std::string> works;
    std::vector<std::string> dones;
    std::vector<std::string> entries = log.Entries();
    for (const std::string& entry : entries) {
        (entry.rfind("work", 0) == 0 ? works : dones).push_back(entry);
    }
    EXPECT_EQ(works, (std::vector<std::string>{"work 0", "work 1", "work 2", "work 3", "work 4"}));
    EXPECT_EQ(dones, (std::vector<std::string>{"done 0", "done 1", "done 2", "done 3", "done 4"}));
    for (int i = 0; i < 5; ++i) {
        const auto work = std::find(entries.begin(), entries.end(), "work " + std::to_string(i));
        const auto done = std::find(entries.begin(), entries.end(), "done " + std::to_string(i));
        // Both iterators point into entries, so this compares positions. A missing "done" gives
        // end() and would pass here; the exact lists above catch it.
        EXPECT_LT(work, done) << i;
    }
    EXPECT_TRUE(rig->Failures().empty());
}

// Every work completes: a work that throws (no memory included) still has its completion run, in
// its place, with what it threw; a completion that throws is reported, and those after it still
// run.
TEST_P(WorkerContract, EveryWorkCompletesInItsPlaceAFailedOneWithItsFailure) {
    Log log;
    // Makes the completion for one work. The name is copied into it, since it runs after this call
    // has returned.
    auto done = [&log](std::string name) {
        return [&log, name](const std::exception_ptr& failure) {
            if (!failure) {
                log.Add("done " + name);
                return;
            }
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                log.Add("failed " + name + ": " + error.what());
            }
        };
    };
    Worker().Submit([&log](std::stop_token) { log.Add("work a"); }, done("a"));
    Worker().Submit({}, done("b"));
    Worker().Submit([](std::stop_token) -> void { throw std::runtime_error("no medium"); },
                    done("c"));
    Worker().Submit([](std::stop_token) -> void { throw std::bad_alloc(); }, done("d"));
    // This completion logs nothing, so its trace is in Failures() alone.
    Worker().Submit({}, [](const std::exception_ptr&) { throw std::runtime_error("late box"); });
    Worker().Submit([&log](std::stop_token) { log.Add("work f"); }, done("f"));
    // Completions come in order, so "done f" means the five before it have had their turn.
    ASSERT_TRUE(rig->DeliverUntil([&] { return log.Count("done f") == 1; }));
    std::vector<std::string> completions;
    for (const std::string& entry : log.Entries()) {
        // Where the work entries fall among the completions depends on when the backend runs the
        // works, so they are left out.
        if (entry.rfind("work", 0) != 0) {
            completions.push_back(entry);
        }
    }
    // "std::bad_alloc" is the what() text of libstdc++ and libc++; another standard library may
    // word it differently.
    EXPECT_EQ(completions, (std::vector<std::string>{"done a", "done b", "failed c: no medium",
                                                     "failed d: std::bad_alloc", "done f"}));
    EXPECT_EQ(rig->Failures(), std::vector<std::string>{"late box"});
}

TEST_P(WorkerContract, AfterTheStopNothingRunsAndNothingComesBack) {
    Log log;
    bool calledOff = false;
    std::stop_callback hook(Worker().StopToken(), [&] { calledOff = true; });
    Worker().Submit([&log](std::stop_token) { log.Add("work"); },
                    [&log](const std::exception_ptr&) { log.Add("done"); });
    // A stop_callback made on an already stopped token runs in its constructor. This check rules
    // that out, so calledOff can only come from the Stop below.
    EXPECT_FALSE(Worker().StopToken().stop_requested());

    EXPECT_TRUE(Worker().Stop(30000));
    EXPECT_TRUE(calledOff) << "what hooks onto the token is called at the stop";
    EXPECT_TRUE(Worker().StopToken().stop_requested());
    Worker().Submit([&log](std::stop_token) { log.Add("late work"); },
                    [&log](const std::exception_ptr&) { log.Add("late done"); });
    // The condition never holds, so the rig delivers up to its bound and a stray completion has
    // that long to show up. The result is false by design and is not checked.
    rig->DeliverUntil([] { return false; });
    EXPECT_EQ(log.Count("done"), 0u) << "no completion after the stop";
    EXPECT_EQ(log.Count("late"), 0u);
    // The first work may or may not have begun before the stop, so 0 and 1 are both right.
    EXPECT_LE(log.Count("work"), 1u);
    EXPECT_TRUE(Worker().Stop(0)) << "a second stop finds it ended";
}

// A work under way at the stop is asked to end through its token, the stop waits for it within
// its budget, and its completion does not come back.
TEST_P(WorkerContract, TheStopAsksTheWorkUnderWayToEndAndWaitsForIt) {
    Log log;
    std::atomic<bool> begun = false;
    Worker().Submit(
        [&log, &begun](std::stop_token stop) {
            begun = true;
            // Waits for the stop as a device request would, within a bound of its own.
            for (int i = 0; i < 2000 && !stop.stop_requested(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            log.Add(stop.stop_requested() ? "work stopped" : "work ran out");
        },
        [&log](const std::exception_ptr&) { log.Add("done"); });
    Worker().Submit([&log](std::stop_token) { log.Add("queued work"); },
                    [&log](const std::exception_ptr&) { log.Add("queued done"); });
    // The fake runs its work under way only at the stop, so `begun` may still be false there.
    rig->BeginWork([&begun] { return begun.load(); });

    EXPECT_TRUE(Worker().Stop(30000));
    rig->DeliverUntil([] { return false; });
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"work stopped"});
}

// A work that does not end within the stop's wait is let go: the stop answers false at once after
// its budget, the work ends later on its own, and still nothing comes back of it.
TEST_P(WorkerContract, TheStopLetsGoAWorkThatOutlastsItsWait) {
    Log log;
    std::atomic<bool> begun = false;
    std::atomic<bool> release = false;
    Worker().Submit(
        [&log, &begun, &release](std::stop_token) {
            begun = true;
            for (int i = 0; i < 2000 && !release; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            log.Add("work ended");
        },
        [&log](const std::exception_ptr&) { log.Add("done"); });
    rig->BeginWork([&begun] { return begun.load(); });
    rig->WorkOutlastsTheStop();

    EXPECT_FALSE(Worker().Stop(100)) << "the work is still under way";
    release = true;
    rig->DeliverUntil([&log] { return log.Count("work ended") == 1; });
    EXPECT_EQ(log.Entries(), std::vector<std::string>{"work ended"});
}
