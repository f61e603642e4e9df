#pragma once
// The device I/O contract: opening a device path that is not present, request records, and a
// request that stays under way. A present USBIO device cannot be had on a test machine: on the
// system a named pipe stands in for a device whose request is under way (its listen request
// completes when a client connects, and never without one), on the fake a simulated device.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/device_io.h"

// The port with a device whose requests stay under way until something outside completes them.
struct DeviceIoRig {
    virtual ~DeviceIoRig() = default;
    virtual platform::IDeviceIo& Io() = 0;
    virtual platform::DeviceHandle Device() = 0;
    // The request the device holds under way, its output buffer, and the bytes it returns once
    // it completes.
    virtual std::uint32_t Code() = 0;
    virtual void* Out() = 0;
    virtual std::uint32_t OutSize() = 0;
    virtual std::uint32_t CompletedBytes() = 0;
    // Whether requests issued from now on never complete (a driver that never answers), or
    // complete once Complete() is called.
    virtual void NeverComplete(bool never) = 0;
    // Completes the request under way: a client connects to the pipe; the simulated device
    // answers when it is waited for.
    virtual void Complete() = 0;
};

struct DeviceIoBackend {
    const char* name;
    std::function<std::unique_ptr<DeviceIoRig>()> make;
};

inline void PrintTo(const DeviceIoBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class DeviceIoContract : public ::testing::TestWithParam<DeviceIoBackend> {
protected:
    void SetUp() override {
        rig = GetParam().make();
        ASSERT_NE(rig, nullptr);
    }
    platform::IDeviceIo& Io() { return rig->Io(); }

    std::unique_ptr<DeviceIoRig> rig;
};

inline std::string DeviceIoBackendName(const ::testing::TestParamInfo<DeviceIoBackend>& info) {
    return info.param.name;
}
