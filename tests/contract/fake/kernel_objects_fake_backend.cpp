/*
 * Runs the kernel object contract against a fake process with its own namespace, so names made
 * through one instance do not meet those of another.
 */
#include "contract/kernel_objects_contract.h"
#include "platform/fake/kernel_objects_fake.h"

namespace {

// A process alone in a logon of its own.
struct OwnLogon {
    platform::FakeKernelNamespace logon;
};
// OwnLogon must stay the first base: `logon` then exists before FakeKernelObjects receives it and
// outlives it.
class LonelyProcess final : private OwnLogon, public platform::FakeKernelObjects {
public:
    LonelyProcess() : platform::FakeKernelObjects(logon) {}
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, KernelObjectsContract,
                         ::testing::Values(KernelObjectsBackend{
                             "Fake", [] { return std::make_unique<LonelyProcess>(); }, [] {}}),
                         KernelObjectsBackendName);
