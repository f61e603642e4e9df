#pragma once
// The device I/O contract: opening a device path that is not present, and request records. A
// present USBIO device cannot be had on a test machine, so its requests are simulated only.
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/device_io.h"

struct DeviceIoBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IDeviceIo>()> make;
};

inline void PrintTo(const DeviceIoBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class DeviceIoContract : public ::testing::TestWithParam<DeviceIoBackend> {
protected:
    void SetUp() override { io = GetParam().make(); }

    std::unique_ptr<platform::IDeviceIo> io;
};

inline std::string DeviceIoBackendName(const ::testing::TestParamInfo<DeviceIoBackend>& info) {
    return info.param.name;
}
