/*
 * Turns an entry of an interface list into an open device and sends control requests to it.
 * InterfacePathAt() stores a detail record, DevicePath() reads the path out of it, and
 * OpenDevicePath() keeps the device only if the driver information can be read and its version
 * fits. Descriptor and driver information reads go through ControlRequest(), which needs an open
 * device and shares one request record, hence the lock. CloseDevice() also drops the stored path,
 * so a caller must read the path before closing.
 */
#include "detect/UsbIo.h"

#include <algorithm>
#include <cstring>
#include <new>

CUsbIo::CUsbIo(SetupApiTable& setupApi, platform::IDeviceIo& deviceIo)
    : setupApi_(setupApi), io_(deviceIo) {}

CUsbIo::~CUsbIo() {
    CloseDevice();
}

usbio::Status CUsbIo::InterfacePathAt(platform::DevInfoList list, std::uint32_t index,
                                      const platform::Guid* interfaceClass) {
    if (list == platform::kNoDevInfoList || interfaceClass == nullptr) {
        return usbio::kMissingArgument;
    }
    if (!setupApi_.LoadSetupApi()) {
        return usbio::kSetupApiUnavailable;
    }
    // Cleared before anything can fail, so that after an error DevicePath() is empty instead of
    // naming the entry fetched before.
    interfaceDetail_.clear();
    platform::IDeviceSetup& setup = setupApi_.Functions();

    platform::DeviceInterfaceData data;
    data.size = platform::kDeviceInterfaceDataSize;
    platform::Status status = setup.EnumInterface(list, *interfaceClass, index, &data);
    if (status == platform::kNoMoreItems) {
        return usbio::kNoMoreInterfaces;
    }
    if (status != platform::kSuccess) {
        return status;
    }

    // The size question fails by design (the buffer is too small); only the size counts. A
    // size that cannot even hold the record's fixed part is as useless as none.
    std::uint32_t required = 0;
    setup.InterfaceDetail(list, data, nullptr, 0, &required);
    if (required < platform::kDeviceInterfaceDetailFixedSize) {
        return usbio::kDetailSizeZero;
    }
    std::vector<std::uint8_t> detail;
    try {
        detail.assign(required, 0);
    } catch (const std::bad_alloc&) {
        return usbio::kNoMemory;
    }
    // The record's leading size field takes the size of the fixed part, not of the whole buffer;
    // the setup function refuses a record with any other value there.
    const std::uint32_t fixedSize = platform::kDeviceInterfaceDetailFixedSize;
    std::memcpy(detail.data(), &fixedSize, sizeof fixedSize);
    status = setup.InterfaceDetail(list, data, detail.data(), required, &required);
    if (status != platform::kSuccess) {
        return status;
    }
    interfaceDetail_ = std::move(detail);
    return usbio::kSuccess;
}

usbio::Status CUsbIo::OpenInterfaceAt(platform::DevInfoList list, std::uint32_t index,
                                      const platform::Guid* interfaceClass) {
    if (IsOpen()) {
        return usbio::kAlreadyOpen;
    }
    usbio::Status status = InterfacePathAt(list, index, interfaceClass);
    if (status != usbio::kSuccess) {
        return status;
    }
    // DevicePath() returns its own string, which lives until this call ends. The view therefore
    // stays valid even when a failure inside clears interfaceDetail_.
    return OpenDevicePath(DevicePath());
}

usbio::Status CUsbIo::OpenDevicePath(std::u16string_view path) {
    if (IsOpen()) {
        return usbio::kAlreadyOpen;  // never lose the open handle
    }
    platform::DeviceHandle device = platform::kNoDevice;
    platform::Status status = io_.OpenDevice(path, &device);
    if (status != platform::kSuccess) {
        return status == platform::kFileNotFound ? usbio::kDeviceNotFound : status;
    }
    // Owned from here on, so the failure exits below can close it. IsOpen() is now true as well,
    // which QueryDriverInfo() relies on.
    device_ = platform::DeviceRef(io_, device);
    platform::IoRequestHandle request = platform::kNoIoRequest;
    if (io_.CreateIoRequest(&request) != platform::kSuccess) {
        CloseDevice();
        return usbio::kNoMemory;
    }
    request_ = platform::IoRequestRef(io_, request);
    std::array<std::uint8_t, usbio::kDriverInfoSize> info{};
    status = QueryDriverInfo(info);
    if (status != usbio::kSuccess) {
        CloseDevice();
        return status;
    }
    // Little-endian bytes 8 to 11. For example 30 01 00 00 (hex) gives 0x130, which sets bits 4, 5
    // and 8. The top byte is widened to unsigned first, so that its high bit is not shifted into
    // the sign of an int.
    const std::uint32_t capabilities =
        info[8] | (info[9] << 8) | (info[10] << 16) | (static_cast<std::uint32_t>(info[11]) << 24);
    capability4_ = (capabilities & (1u << 4)) != 0;
    capability5_ = (capabilities & (1u << 5)) != 0;
    capability8_ = (capabilities & (1u << 8)) != 0;

    // Interface version: major number 2 in the high byte, minor number at least 0x30.
    const std::uint32_t version = info[0] | (info[1] << 8);
    // Bytes 30 02 (hex) make 0x0230, the lowest version accepted; 0x022F and 0x0300 are refused. A
    // reply without these bytes leaves them zero and is refused too.
    if ((version >> 8) != 2 || (version & 0xFF) < 0x30) {
        CloseDevice();
        return usbio::kVersionMismatch;
    }
    return usbio::kSuccess;
}

void CUsbIo::CloseDevice() {
    // The device goes before the request record, the same order in which the destructor would
    // release the two members.
    device_.Reset();
    request_.Reset();
    interfaceDetail_.clear();
}

usbio::Status CUsbIo::ControlRequest(std::uint32_t code, const void* in, std::uint32_t inSize,
                                     void* out, std::uint32_t outSize,
                                     std::uint32_t* bytesReturned) {
    if (!IsOpen()) {
        return usbio::kDeviceNotOpen;
    }
    std::uint32_t returned = 0;
    platform::Status status;
    {
        // Held through the wait and the cancellation, not just the start: a second request must
        // not reuse the record while the first is still under way.
        std::lock_guard<std::mutex> hold(lock_);
        status =
            io_.IoControl(device_.Get(), request_.Get(), code, in, inSize, out, outSize, &returned);
        if (status == platform::kIoPending) {
            // A wait that runs out hands kWaitTimeout to the test below; any other result is the
            // request's final status.
            status = io_.WaitIoControl(device_.Get(), request_.Get(), usbio::kRequestTimeoutMs,
                                       &returned);
        }
        if (status == platform::kWaitTimeout) {
            // Called off and waited for, so that the record and the caller's buffer are free
            // again when this returns. Whatever arrived meanwhile does not count: the request
            // failed, and the lookup finds no device text.
            std::uint32_t ignored = 0;
            io_.CancelIoControl(device_.Get(), request_.Get(), &ignored);
            returned = 0;
            status = usbio::kRequestTimedOut;
        }
    }
    if (bytesReturned) {
        *bytesReturned = returned;
    }
    return status;
}

usbio::Status CUsbIo::ReadDescriptor(std::uint32_t& size, std::uint8_t* buffer, std::uint8_t type,
                                     std::uint8_t index, std::uint16_t language) {
    // Recipient (32 bits, 0 = the device), descriptor type, index, language; little-endian.
    const std::array<std::uint8_t, usbio::kDescriptorRequestSize> request = {
        0,
        0,
        0,
        0,
        type,
        index,
        static_cast<std::uint8_t>(language & 0xFF),
        static_cast<std::uint8_t>(language >> 8)};
    std::uint32_t returned = 0;
    usbio::Status status = ControlRequest(usbio::kGetDescriptor, request.data(),
                                          usbio::kDescriptorRequestSize, buffer, size, &returned);
    // The count is capped at the buffer's size, so callers can index up to it. It is 0 when no
    // device is open or the request timed out, because nothing was returned then.
    size = std::min(returned, size);
    return status;
}

usbio::Status CUsbIo::ReadDeviceDescriptor(
    std::array<std::uint8_t, usbio::kDeviceDescriptorSize>& descriptor, std::uint32_t& size) {
    size = usbio::kDeviceDescriptorSize;
    return ReadDescriptor(size, descriptor.data(), usbio::kDeviceDescriptorType, 0, 0);
}

usbio::Status CUsbIo::QueryDriverInfo(std::array<std::uint8_t, usbio::kDriverInfoSize>& info) {
    info.fill(0);
    return ControlRequest(usbio::kGetDriverInfo, nullptr, 0, info.data(), usbio::kDriverInfoSize);
}

std::u16string CUsbIo::DevicePath() const {
    const std::size_t offset = platform::kDeviceInterfaceDetailPathOffset;
    // Besides catching an empty record, this keeps the subtraction below from wrapping around.
    if (interfaceDetail_.size() <= offset) {
        return {};
    }
    // The division drops an odd last byte. The characters are copied because the byte buffer
    // cannot simply be read as char16_t.
    std::u16string path((interfaceDetail_.size() - offset) / sizeof(char16_t), u'\0');
    std::memcpy(path.data(), interfaceDetail_.data() + offset, path.size() * sizeof(char16_t));
    // Without a zero, find() gives npos, the largest size, and the minimum keeps the full length.
    path.resize(std::min(path.size(), path.find(u'\0')));
    return path;
}
