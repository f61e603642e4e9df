#pragma once
// The device I/O port over CreateFileW and DeviceIoControl with overlapped records. Each request
// handle owns its overlapped record and event, at a fixed address while the request lives.
#include <map>
#include <memory>

#include "platform/device_io.h"
#include "platform/win32/scoped_handle.h"

namespace platform {

class Win32DeviceIo final : public IDeviceIo {
public:
    Win32DeviceIo();
    ~Win32DeviceIo() override;

    Status OpenDevice(std::u16string_view path, DeviceHandle* device) override;
    void CloseDevice(DeviceHandle device) override;
    Status CreateIoRequest(IoRequestHandle* request) override;
    void CloseIoRequest(IoRequestHandle request) override;
    Status IoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t code,
                     const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                     std::uint32_t* bytesReturned) override;
    Status WaitIoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t milliseconds,
                         std::uint32_t* bytesReturned) override;
    Status CancelIoControl(DeviceHandle device, IoRequestHandle request,
                           std::uint32_t* bytesReturned) override;
    void CallOffWaits() override;

private:
    struct Request;
    std::map<IoRequestHandle, std::unique_ptr<Request>> requests_;
    // Set by CallOffWaits (from another thread): every wait also wakes on it.
    win32::ScopedKernelHandle calledOff_;
};

}  // namespace platform
