#pragma once
// A simulated machine with USBIO devices: the device-setup library listing the interfaces of the
// driver's class and the device I/O behind them, with the device-setup table over them.
#include <string>

#include "detect/SetupApiTable.h"
#include "detect/UsbIo.h"
#include "platform/fake/device_io_fake.h"
#include "platform/fake/device_setup_fake.h"

struct UsbWorld {
    platform::FakeDeviceSetup setup;
    platform::FakeDeviceIo io;
    SetupApiTable table{setup};

    // A present device of the driver's class, with the device text as string descriptor 5 in
    // the one language the device offers.
    platform::SimulatedUsbIoDevice& AddUsbDevice(const std::u16string& path, std::uint16_t vendor,
                                                 std::uint16_t product, std::u16string_view text,
                                                 std::uint16_t language = 0x0409) {
        using platform::SimulatedUsbIoDevice;
        setup.AddInterface(kUsbIoInterfaceClass, path);
        SimulatedUsbIoDevice& device = io.AddDevice(path);
        device.deviceDescriptor = SimulatedUsbIoDevice::DeviceDescriptor(vendor, product);
        device.SetString(0, 0, SimulatedUsbIoDevice::LanguageList({language}));
        device.SetString(5, language, SimulatedUsbIoDevice::StringDescriptor(text));
        return device;
    }

    // Nothing left open: devices, request events and interface lists.
    bool AllClosed() const {
        return io.OpenDeviceCount() == 0 && io.OpenRequestCount() == 0 &&
               setup.OpenListCount() == 0 && io.closeErrors == 0;
    }
};

// Interface paths as the system spells them.
inline const std::u16string kSensorPath =
    u"\\\\?\\usb#vid_7c4e&pid_00c8#6&1a2b3c4d&0&2#{70e6da79-30f8-4927-a422-29d2b9d98837}";
inline const std::u16string kOtherPath =
    u"\\\\?\\usb#vid_7c4e&pid_012c#6&1a2b3c4d&0&3#{70e6da79-30f8-4927-a422-29d2b9d98837}";
