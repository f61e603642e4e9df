#include "detect/UsbDeviceLookup.h"

#include <array>

#include "detect/DevicePath.h"
#include "detect/UsbIo.h"

namespace {

constexpr std::uint32_t kStringBufferSize = 256;
// The device text is string descriptor 5 of every device the agent serves.
constexpr std::uint8_t kDeviceTextIndex = 5;
// idVendor and idProduct end at byte 12 of the device descriptor.
constexpr std::uint32_t kDeviceIdsEnd = 12;

std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The UTF-16 text of a string descriptor reply of `size` bytes: from byte 2 on, an odd last byte
// dropped, cut at the first zero character.
std::u16string StringDescriptorText(const std::uint8_t* reply, std::uint32_t size) {
    std::u16string text;
    if (size < 2) {
        return text;
    }
    const std::uint32_t count = (size - 2) / 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        char16_t c = Word(reply + 2 + 2 * i);
        if (c == u'\0') {
            break;
        }
        text.push_back(c);
    }
    return text;
}

// Reads the numbers and the text of the opened device; the device is closed afterwards.
std::u16string ReadOpenedDevice(CUsbIo& usb, std::uint16_t& vendor, std::uint16_t& product) {
    std::u16string text;
    std::array<std::uint8_t, usbio::kDeviceDescriptorSize> device{};
    std::uint32_t size = 0;
    // A reply too short to hold both numbers counts as a failed read: the numbers stay as they
    // were rather than being taken from bytes the device never sent.
    if (usb.ReadDeviceDescriptor(device, size) != usbio::kSuccess || size < kDeviceIdsEnd) {
        usb.CloseDevice();
        return text;
    }
    vendor = Word(&device[8]);
    product = Word(&device[10]);

    std::array<std::uint8_t, kStringBufferSize> reply{};
    size = kStringBufferSize;
    if (usb.ReadDescriptor(size, reply.data(), usbio::kStringDescriptorType, 0, 0) !=
        usbio::kSuccess) {
        usb.CloseDevice();
        return text;
    }
    std::uint16_t language = 0;  // the first language the device offers, if any
    if (size >= 4) {
        language = Word(&reply[2]);
    }
    size = kStringBufferSize;
    if (usb.ReadDescriptor(size, reply.data(), usbio::kStringDescriptorType, kDeviceTextIndex,
                           language) == usbio::kSuccess) {
        text = StringDescriptorText(reply.data(), size);
    }
    usb.CloseDevice();
    return text;
}

}  // namespace

std::u16string CUsbDeviceLookup::LookupUsbDevice(std::u16string_view path, std::uint16_t& vendor,
                                                 std::uint16_t& product) {
    CUsbIo usb(setupApi_, deviceIo_);
    InterfaceList list(setupApi_, setupApi_.CreateInterfaceList(kUsbIoInterfaceClass));
    if (!list) {
        return {};
    }
    for (std::uint32_t index = 0;; ++index) {
        if (usb.InterfacePathAt(list.Get(), index, &kUsbIoInterfaceClass) != usbio::kSuccess) {
            return {};  // the end of the list, or a list that cannot be read on
        }
        if (usb.OpenInterfaceAt(list.Get(), index, &kUsbIoInterfaceClass) != usbio::kSuccess) {
            continue;
        }
        if (!SameDevicePath(usb.DevicePath(), path)) {
            usb.CloseDevice();
            continue;
        }
        return ReadOpenedDevice(usb, vendor, product);
    }
}
