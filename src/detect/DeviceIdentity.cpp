#include "detect/DeviceIdentity.h"

#include "combib/kvcom/KVNUM_T.h"
#include "detect/DevicePath.h"
#include "platform/codepage.h"

namespace {

constexpr std::size_t kDigits = 4;

}  // namespace

int CDeviceIdentityParser::ParseDeviceIdentity(std::u16string& path, DeviceIdentity& identity) {
    identity = DeviceIdentity{};
    identity.deviceText = lookup_.LookupUsbDevice(path, identity.vendor, identity.product);
    if (identity.vendor != 0) {
        identity.fromDriver = true;
        return 0;
    }

    path = UpperCaseDevicePath(path);
    // An identifier at the very start is no hardware identifier: the path begins with "\\?\".
    std::size_t vendorAt = path.find(u"VID_");
    if (vendorAt == std::u16string::npos || vendorAt == 0) {
        return -1;
    }
    identity.vendor = HexField(path, vendorAt + 4);
    std::size_t productAt = path.find(u"PID_");
    if (productAt == std::u16string::npos || productAt == 0) {
        return -1;
    }
    identity.product = HexField(path, productAt + 4);
    return 0;
}

// The number written in the (at most) four characters at `start`. Malformed digits are not an
// error here: the value of their hexadecimal prefix counts, so "04D&" gives 0x4D.
std::uint16_t CDeviceIdentityParser::HexField(const std::u16string& path, std::size_t start) {
    std::string digits = platform::AnsiCodePage().FromUtf16(path.substr(start, kDigits));
    std::uint32_t value = 0;
    ParseHexUInt(std::move(digits), &value, texts_);
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::optional<std::u16string> DeviceKeyFor(std::uint16_t vendor, std::uint16_t product) {
    if (vendor == 0x7C4E) {
        std::string decimal = std::to_string(product);
        return std::u16string(decimal.begin(), decimal.end());
    }
    if (vendor == 0x0908 && product == 0x02BD) {
        return u"298";
    }
    return std::nullopt;
}
