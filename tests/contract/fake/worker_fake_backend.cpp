#include <cstdint>
#include <exception>

#include "contract/worker_contract.h"
#include "platform/fake/worker_fake.h"

namespace {

// Work waits until the rig delivers, as the system's worker takes its time.
struct FakeWorkerRig final : WorkerRig {
    FakeWorkerRig() { worker.onDemand = true; }

    platform::IWorker& Worker() override { return worker; }
    bool DeliverUntil(const std::function<bool()>& done) override {
        for (;;) {
            try {
                worker.RunAll();
                return done();
            } catch (const std::exception& error) {
                failures.push_back(error.what());
            }
        }
    }
    const std::vector<std::string>& Failures() override { return failures; }
    void WorkOutlastsTheStop() override { worker.blocked = UINT32_MAX; }
    bool BeginWork(const std::function<bool()>&) override {
        // The fake's work under way runs when the stop asks it to end, or at the next delivery.
        return worker.Take();
    }

    platform::FakeWorker worker;
    std::vector<std::string> failures;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, WorkerContract,
                         ::testing::Values(WorkerBackend{
                             "Fake", [] { return std::make_unique<FakeWorkerRig>(); }}),
                         WorkerBackendName);
