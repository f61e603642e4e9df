#pragma once
// The kernel-object contract: what the agent relies on from named and unnamed mutexes and
// events, checked against the fake natively and against the system under Wine. Every test uses
// names of its own and closes what it opens.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/kernel_objects.h"

struct KernelObjectsBackend {
    const char* name;
    // One process's view of the objects.
    std::function<std::unique_ptr<platform::IKernelObjects>()> make;
    // Leaves a stale error behind in the calling thread, so that a creation can show that it
    // reports its own.
    std::function<void()> leaveStaleError;
};

inline void PrintTo(const KernelObjectsBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class KernelObjectsContract : public ::testing::TestWithParam<KernelObjectsBackend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A name no other test uses, with a suffix.
    std::u16string Name(std::u16string_view suffix) const;
    // Keeps the handle to be closed at the end of the test, and answers it.
    platform::KernelHandle Keep(platform::KernelHandle handle);

    std::unique_ptr<platform::IKernelObjects> kernel;
    std::vector<platform::KernelObject> kept;
};

inline std::string KernelObjectsBackendName(
    const ::testing::TestParamInfo<KernelObjectsBackend>& info) {
    return info.param.name;
}
