#pragma once
// Reads the identity of a USB device that arrived through the USBIO driver: from its interface
// path to its vendor number, product number and the text of its string descriptor 5.
#include <cstdint>
#include <string>
#include <string_view>

#include "detect/SetupApiTable.h"
#include "platform/device_io.h"

class CUsbDeviceLookup {
public:
    CUsbDeviceLookup(SetupApiTable& setupApi, platform::IDeviceIo& deviceIo)
        : setupApi_(setupApi), deviceIo_(deviceIo) {}

    // Finds the present interface of the driver's class whose path equals `path` (letter case
    // aside) and reads the device. `vendor` and `product` are set when the device descriptor was
    // read and are left unchanged otherwise. Answers the device text, empty when there is none.
    // The first interface with the right path ends the search, even when reading it fails.
    std::u16string LookupUsbDevice(std::u16string_view path, std::uint16_t& vendor,
                                   std::uint16_t& product);

private:
    SetupApiTable& setupApi_;
    platform::IDeviceIo& deviceIo_;
};
