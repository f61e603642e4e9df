#pragma once
// The device-setup contract: loading the library and its functions at run time, and listing the
// present interfaces of the USBIO driver's class. Machines without the driver (and Wine) have
// none, so the list is empty on both backends.
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/device_setup.h"

struct DeviceSetupBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IDeviceSetup>()> make;
};

inline void PrintTo(const DeviceSetupBackend& backend, std::ostream* os) {
    *os << backend.name;
}

class DeviceSetupContract : public ::testing::TestWithParam<DeviceSetupBackend> {
protected:
    void SetUp() override { setup = GetParam().make(); }
    void TearDown() override {
        if (setup) {
            setup->CloseLibrary();
        }
    }

    std::unique_ptr<platform::IDeviceSetup> setup;
};

inline std::string DeviceSetupBackendName(
    const ::testing::TestParamInfo<DeviceSetupBackend>& info) {
    return info.param.name;
}
