#pragma once
// The device I/O port: a device opened by its path for overlapped I/O, and device I/O control
// requests that may complete later. Buffers and control codes pass through unchanged; results
// are the system's status codes, kIoPending included, so that the logic decides when to wait.
#include <cstdint>
#include <string_view>

#include "platform/port_handle.h"
#include "platform/status.h"

namespace platform {

// An open device; 0 is none.
using DeviceHandle = std::uintptr_t;
inline constexpr DeviceHandle kNoDevice = 0;

// An overlapped I/O record with its own event; 0 is none.
using IoRequestHandle = std::uintptr_t;
inline constexpr IoRequestHandle kNoIoRequest = 0;

class IDeviceIo {
public:
    virtual ~IDeviceIo() = default;

    // CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, no
    // security, OPEN_EXISTING, FILE_FLAG_OVERLAPPED). On failure `*device` is kNoDevice.
    virtual Status OpenDevice(std::u16string_view path, DeviceHandle* device) = 0;
    // CloseHandle.
    virtual void CloseDevice(DeviceHandle device) = 0;

    // An overlapped record whose event is created with automatic reset, not signalled
    // (CreateEventW). On failure `*request` is kNoIoRequest.
    virtual Status CreateIoRequest(IoRequestHandle* request) = 0;
    virtual void CloseIoRequest(IoRequestHandle request) = 0;

    // DeviceIoControl with the request's overlapped record. kIoPending when the request is
    // still under way: then WaitIoControl gives its outcome, and the buffers must stay valid
    // until it returns. `*bytesReturned` is what the driver reports; with direct output nothing
    // holds a faulty driver to `outSize`.
    virtual Status IoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t code,
                             const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                             std::uint32_t* bytesReturned) = 0;
    // Waits at most `milliseconds` for the request to complete, then GetOverlappedResult.
    // kWaitTimeout when it is still under way: the request then stays the driver's, and with it
    // the record and the buffers, until it completes or CancelIoControl returns.
    virtual Status WaitIoControl(DeviceHandle device, IoRequestHandle request,
                                 std::uint32_t milliseconds, std::uint32_t* bytesReturned) = 0;
    // CancelIoEx for the request, then waits until the request has finished, so that its record
    // and buffers are free again. Answers the request's outcome: kOperationAborted when the
    // cancellation ended it, its own status when it completed first.
    virtual Status CancelIoControl(DeviceHandle device, IoRequestHandle request,
                                   std::uint32_t* bytesReturned) = 0;

    // The program's end, from any thread: every WaitIoControl under way, and every later one,
    // answers kWaitTimeout at once unless its request has completed, as if its time were up. The
    // caller then calls the request off as after any time-out.
    virtual void CallOffWaits() = 0;
};

// Own a handle of the port and close it: an open device, a request record.
struct DeviceRefTraits : PortHandleTraits<IDeviceIo, DeviceHandle, kNoDevice> {
    static void Close(IDeviceIo& io, DeviceHandle device) { io.CloseDevice(device); }
};
using DeviceRef = PortHandle<DeviceRefTraits>;
struct IoRequestRefTraits : PortHandleTraits<IDeviceIo, IoRequestHandle, kNoIoRequest> {
    static void Close(IDeviceIo& io, IoRequestHandle request) { io.CloseIoRequest(request); }
};
using IoRequestRef = PortHandle<IoRequestRefTraits>;

}  // namespace platform
