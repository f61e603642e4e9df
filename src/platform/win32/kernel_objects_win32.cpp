/*
 * Passes mutex and event calls to the system, carrying each HANDLE as a KernelHandle by a plain
 * cast. The creating and opening methods report the last-error value along with the handle, on
 * success too. The caller owns each handle received and gives it back through Close.
 */
#include "platform/win32/kernel_objects_win32.h"

#include <string>

#include "platform/win32/win32.h"

namespace platform {
namespace {

HANDLE ToHandle(KernelHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

KernelHandle FromHandle(HANDLE handle) {
    return reinterpret_cast<KernelHandle>(handle);
}

}  // namespace

// The names are converted before each call, so that nothing runs between the call and the
// reading of its last-error value.

KernelHandle Win32KernelObjects::CreateNamedMutex(std::u16string_view name, Status* lastError) {
    const std::wstring objectName = win32::WString(name);
    // Created without taking ownership. If the name already exists, the call still succeeds with a
    // handle to the existing mutex, and only ERROR_ALREADY_EXISTS in `lastError` tells the two
    // cases apart.
    HANDLE handle = ::CreateMutexW(nullptr, FALSE, objectName.c_str());
    *lastError = ::GetLastError();
    return FromHandle(handle);
}

KernelHandle Win32KernelObjects::CreateUnnamedEvent(bool manualReset, bool initiallySignalled,
                                                    Status* lastError) {
    HANDLE handle = ::CreateEventW(nullptr, manualReset, initiallySignalled, nullptr);
    *lastError = ::GetLastError();
    return FromHandle(handle);
}

KernelHandle Win32KernelObjects::CreateNamedEvent(std::u16string_view name, bool manualReset,
                                                  bool initiallySignalled, Status* lastError) {
    const std::wstring objectName = win32::WString(name);
    // For a name that already exists the system ignores both flags and opens the event as it
    // stands.
    HANDLE handle = ::CreateEventW(nullptr, manualReset, initiallySignalled, objectName.c_str());
    *lastError = ::GetLastError();
    return FromHandle(handle);
}

KernelHandle Win32KernelObjects::OpenNamedEvent(std::u16string_view name, std::uint32_t access,
                                                bool inheritHandle, Status* lastError) {
    const std::wstring objectName = win32::WString(name);
    HANDLE handle = ::OpenEventW(access, inheritHandle, objectName.c_str());
    *lastError = ::GetLastError();
    return FromHandle(handle);
}

bool Win32KernelObjects::SetEvent(KernelHandle event) {
    return ::SetEvent(ToHandle(event)) != FALSE;
}

std::uint32_t Win32KernelObjects::Poll(KernelHandle object) {
    // A zero timeout returns at once with the raw wait result, such as WAIT_OBJECT_0 or
    // WAIT_TIMEOUT. A successful poll is still a wait: it resets an auto-reset event and makes the
    // calling thread the owner of a mutex.
    return ::WaitForSingleObject(ToHandle(object), 0);
}

bool Win32KernelObjects::Close(KernelHandle handle) {
    return ::CloseHandle(ToHandle(handle)) != FALSE;
}

}  // namespace platform
