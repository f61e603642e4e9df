#pragma once
// Access to one USB device through the USBIO driver: find an interface of the driver's device
// interface class, open it and read its descriptors with the driver's control requests. Every
// operation answers a 32-bit status: 0, a system error code, or one of the values below. None of
// them is shown to the user.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "detect/SetupApiTable.h"
#include "platform/device_io.h"
#include "platform/device_setup.h"

// The device interface class under which the driver exposes its devices.
inline constexpr platform::Guid kUsbIoInterfaceClass = {
    0x70E6DA79, 0x30F8, 0x4927, {0xA4, 0x22, 0x29, 0xD2, 0xB9, 0xD9, 0x88, 0x37}};

namespace usbio {

using Status = std::uint32_t;

inline constexpr Status kSuccess = 0;
inline constexpr Status kNoMemory = 0xE0000100;             // or no request event
inline constexpr Status kDetailSizeZero = 0xE0001000;       // no usable interface detail size
inline constexpr Status kDeviceNotFound = 0xE0001100;       // the device path does not exist
inline constexpr Status kDeviceNotOpen = 0xE0001102;        // request without an open device
inline constexpr Status kNoMoreInterfaces = 0xE0001104;     // past the end of the list
inline constexpr Status kMissingArgument = 0xE0001105;      // no list or no class
inline constexpr Status kSetupApiUnavailable = 0xE0001106;  // library or function missing
inline constexpr Status kAlreadyOpen = 0xE0001107;          // open while a device is open
inline constexpr Status kVersionMismatch = 0xE000101C;      // driver interface version unfit
// A request that the driver did not complete in time; it was called off.
inline constexpr Status kRequestTimedOut = platform::kTimeout;

// How long a request may stay under way. The driver answers a descriptor request within
// milliseconds; one that hangs would otherwise hold the user-interface thread for ever.
inline constexpr std::uint32_t kRequestTimeoutMs = 5000;

// Device I/O control codes of the driver: device type 0x8094, any access.
inline constexpr std::uint32_t kGetDriverInfo = 0x8094206C;  // function 0x81B, buffered
inline constexpr std::uint32_t kGetDescriptor = 0x80942006;  // function 0x801, direct output

inline constexpr std::uint32_t kDriverInfoSize = 12;
inline constexpr std::uint32_t kDescriptorRequestSize = 8;
inline constexpr std::uint32_t kDeviceDescriptorSize = 18;

inline constexpr std::uint8_t kDeviceDescriptorType = 1;
inline constexpr std::uint8_t kStringDescriptorType = 3;

}  // namespace usbio

class CUsbIo {
public:
    CUsbIo(SetupApiTable& setupApi, platform::IDeviceIo& deviceIo);
    CUsbIo(const CUsbIo&) = delete;
    CUsbIo& operator=(const CUsbIo&) = delete;
    virtual ~CUsbIo();

    // Fetches the detail record of the index-th interface of `list` into this object.
    usbio::Status InterfacePathAt(platform::DevInfoList list, std::uint32_t index,
                                  const platform::Guid* interfaceClass);
    // Fetches the detail record and opens its device path.
    usbio::Status OpenInterfaceAt(platform::DevInfoList list, std::uint32_t index,
                                  const platform::Guid* interfaceClass);
    // Opens a device path and checks that the driver's interface version fits.
    usbio::Status OpenDevicePath(std::u16string_view path);
    // Closes the device and its request event and frees the interface detail.
    void CloseDevice();

    // One control request, serialised with the object's lock and waited for at most
    // kRequestTimeoutMs; a request still under way then is called off and answers
    // kRequestTimedOut.
    usbio::Status ControlRequest(std::uint32_t code, const void* in, std::uint32_t inSize,
                                 void* out, std::uint32_t outSize,
                                 std::uint32_t* bytesReturned = nullptr);
    // Reads a descriptor into `buffer`; `size` is the buffer's size in bytes on entry and the
    // number of bytes returned on exit.
    usbio::Status ReadDescriptor(std::uint32_t& size, std::uint8_t* buffer, std::uint8_t type,
                                 std::uint8_t index, std::uint16_t language);
    // The 18-byte device descriptor; `size` receives the number of bytes returned.
    usbio::Status ReadDeviceDescriptor(
        std::array<std::uint8_t, usbio::kDeviceDescriptorSize>& descriptor, std::uint32_t& size);
    // The driver information: 12 bytes, zero where the driver sent nothing.
    usbio::Status QueryDriverInfo(std::array<std::uint8_t, usbio::kDriverInfoSize>& info);

    bool IsOpen() const { return static_cast<bool>(device_); }
    // The device path of the interface detail, up to its first zero; empty without a detail.
    std::u16string DevicePath() const;

    // Bits 4, 5 and 8 of the third word of the driver information. The agent needs none of
    // them; they are kept as the driver reports them.
    bool Capability4() const { return capability4_; }
    bool Capability5() const { return capability5_; }
    bool Capability8() const { return capability8_; }

private:
    SetupApiTable& setupApi_;
    platform::IDeviceIo& io_;
    // Declared before the device so that the request record goes after it closes.
    platform::IoRequestRef request_;
    platform::DeviceRef device_;
    std::mutex lock_;
    bool capability4_ = false;
    bool capability5_ = false;
    bool capability8_ = false;
    std::vector<std::uint8_t> interfaceDetail_;  // empty when none
};
