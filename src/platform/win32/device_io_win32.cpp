#include "platform/win32/device_io_win32.h"

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace platform {

struct Win32DeviceIo::Request {
    OVERLAPPED overlapped{};
    win32::ScopedKernelHandle event;
};

namespace {

HANDLE ToHandle(DeviceHandle device) {
    return reinterpret_cast<HANDLE>(device);
}

Status LastError() {
    return static_cast<Status>(::GetLastError());
}

}  // namespace

// A manual-reset event, so that it stays set for every later wait. Without it (no event to be had)
// the waits keep their own limits.
Win32DeviceIo::Win32DeviceIo() : calledOff_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
Win32DeviceIo::~Win32DeviceIo() = default;

Status Win32DeviceIo::OpenDevice(std::u16string_view path, DeviceHandle* device) {
    HANDLE handle = ::CreateFileW(win32::WString(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *device = kNoDevice;
        return LastError();
    }
    *device = reinterpret_cast<DeviceHandle>(handle);
    return kSuccess;
}

void Win32DeviceIo::CloseDevice(DeviceHandle device) {
    ::CloseHandle(ToHandle(device));
}

Status Win32DeviceIo::CreateIoRequest(IoRequestHandle* request) {
    *request = kNoIoRequest;
    auto created = std::make_unique<Request>();
    created->event.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!created->event) {
        return LastError();
    }
    created->overlapped.hEvent = created->event.Get();
    *request = reinterpret_cast<IoRequestHandle>(created.get());
    requests_[*request] = std::move(created);
    return kSuccess;
}

void Win32DeviceIo::CloseIoRequest(IoRequestHandle request) {
    requests_.erase(request);
}

Status Win32DeviceIo::IoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t code,
                                const void* in, std::uint32_t inSize, void* out,
                                std::uint32_t outSize, std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    auto it = requests_.find(request);
    if (it == requests_.end()) {
        return kInvalidHandle;
    }
    OVERLAPPED& overlapped = it->second->overlapped;
    HANDLE event = overlapped.hEvent;
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event;
    DWORD returned = 0;
    BOOL ok = ::DeviceIoControl(ToHandle(device), code, const_cast<void*>(in), inSize, out, outSize,
                                &returned, &overlapped);
    Status status = ok ? kSuccess : LastError();
    *bytesReturned = returned;
    return status;
}

Status Win32DeviceIo::WaitIoControl(DeviceHandle device, IoRequestHandle request,
                                    std::uint32_t milliseconds, std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    auto it = requests_.find(request);
    if (it == requests_.end()) {
        return kInvalidHandle;
    }
    OVERLAPPED& overlapped = it->second->overlapped;
    // GetOverlappedResultEx, which takes a time-out, needs Windows 8. The record's state, not
    // the event, says whether the request is done, so a wait that found the event set and
    // consumed it (automatic reset) leaves nothing behind.
    if (!HasOverlappedIoCompleted(&overlapped)) {
        const HANDLE events[2] = {overlapped.hEvent, calledOff_.Get()};
        const DWORD waited =
            ::WaitForMultipleObjects(calledOff_ ? 2 : 1, events, FALSE, milliseconds);
        if ((waited == WAIT_TIMEOUT || waited == WAIT_OBJECT_0 + 1) &&
            !HasOverlappedIoCompleted(&overlapped)) {
            return kWaitTimeout;
        }
        if (waited == WAIT_FAILED) {
            return LastError();
        }
    }
    DWORD returned = 0;
    BOOL ok = ::GetOverlappedResult(ToHandle(device), &overlapped, &returned, FALSE);
    Status status = ok ? kSuccess : LastError();
    *bytesReturned = returned;
    return status;
}

Status Win32DeviceIo::CancelIoControl(DeviceHandle device, IoRequestHandle request,
                                      std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    auto it = requests_.find(request);
    if (it == requests_.end()) {
        return kInvalidHandle;
    }
    OVERLAPPED& overlapped = it->second->overlapped;
    // Not found means it completed meanwhile; either way the request finishes now, and the wait
    // below makes sure the system is done with the record before anybody reuses or frees it.
    ::CancelIoEx(ToHandle(device), &overlapped);
    DWORD returned = 0;
    BOOL ok = ::GetOverlappedResult(ToHandle(device), &overlapped, &returned, TRUE);
    Status status = ok ? kSuccess : LastError();
    *bytesReturned = returned;
    return status;
}

void Win32DeviceIo::CallOffWaits() {
    if (calledOff_) {
        ::SetEvent(calledOff_.Get());
    }
}

}  // namespace platform
