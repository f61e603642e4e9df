#pragma once
// The volumes-and-drives contract: what the drive scan relies on from the system, checked
// against the fake natively and against the real calls under Wine. The tests only read; they
// hold for whatever volumes and drives the machine has.
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/volumes.h"

struct VolumesBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IVolumes>()> make;
};

inline void PrintTo(const VolumesBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class VolumesContract : public ::testing::TestWithParam<VolumesBackend> {
protected:
    void SetUp() override { volumes = GetParam().make(); }

    std::unique_ptr<platform::IVolumes> volumes;
};

inline std::string VolumesBackendName(const ::testing::TestParamInfo<VolumesBackend>& info) {
    return info.param.name;
}
