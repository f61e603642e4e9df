#pragma once
// The identity of a USB device of the driver's class and the device key that launcher entries
// name. The identity comes from the device itself through the driver when it can be read, and
// from the hardware identifiers in the interface path ("VID_xxxx", "PID_xxxx") otherwise.
#include <cstdint>
#include <optional>
#include <string>

#include "detect/UsbDeviceLookup.h"

namespace platform {
class ITextLoader;
}  // namespace platform

struct DeviceIdentity {
    std::uint16_t vendor = 0;   // idVendor; 0 = none
    std::uint16_t product = 0;  // idProduct
    std::u16string deviceText;  // string descriptor 5; empty unless read through the driver
    bool fromDriver = false;    // read from the device, not from the path's identifiers
};

class CDeviceIdentityParser {
public:
    // `texts` supplies the hexadecimal conversion's message for malformed digits.
    CDeviceIdentityParser(CUsbDeviceLookup& lookup, platform::ITextLoader& texts)
        : lookup_(lookup), texts_(texts) {}

    // Fills `identity` for a device interface path; answers 0 when vendor and product were
    // obtained and -1 otherwise. When the driver does not know the device, `path` itself is
    // converted to upper case before its identifiers are read.
    int ParseDeviceIdentity(std::u16string& path, DeviceIdentity& identity);

private:
    std::uint16_t HexField(const std::u16string& path, std::size_t start);

    CUsbDeviceLookup& lookup_;
    platform::ITextLoader& texts_;
};

// The device key of a vendor and product: the product number in decimal for vendor 0x7C4E,
// "298" for vendor 0x0908 with product 0x02BD, and none for every other device.
std::optional<std::u16string> DeviceKeyFor(std::uint16_t vendor, std::uint16_t product);
