#pragma once
// The worker contract: work runs in the order it was given, its completions come back to the
// window's side in that order, a work's failure comes back in place of its completion, and after
// the stop nothing runs and nothing comes back. On the system a thread of its own runs the work
// and a window's message brings the completions; the fake runs the work when the rig delivers.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/worker.h"

struct WorkerRig {
    virtual ~WorkerRig() = default;
    virtual platform::IWorker& Worker() = 0;
    // Lets the work given so far run and hands the window's side what came back, as its message
    // loop would, until `done` holds; false when it did not within a generous bound. A failure
    // that RunCompleted throws is caught and kept in Failures().
    virtual bool DeliverUntil(const std::function<bool()>& done) = 0;
    virtual const std::vector<std::string>& Failures() = 0;
    // Lets the first work given begin, and returns once `begun` holds (the work says so); false
    // when it did not within a generous bound. The work is then under way on the worker's side.
    virtual bool BeginWork(const std::function<bool()>& begun) = 0;
    // The work under way will not end within the stop's wait (it ignores its token). The system's
    // work does that by itself; the fake is told.
    virtual void WorkOutlastsTheStop() {}
};

struct WorkerBackend {
    const char* name;
    std::function<std::unique_ptr<WorkerRig>()> make;
};

inline void PrintTo(const WorkerBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class WorkerContract : public ::testing::TestWithParam<WorkerBackend> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        ASSERT_NE(rig, nullptr);
    }
    platform::IWorker& Worker() { return rig->Worker(); }

    std::unique_ptr<WorkerRig> rig;
};

inline std::string WorkerBackendName(const ::testing::TestParamInfo<WorkerBackend>& info) {
    return info.param.name;
}
