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

// Everything that the object's users may do with a mutex or an event (MUTEX_ALL_ACCESS is a subset
// of EVENT_ALL_ACCESS).
constexpr DWORD kObjectAllAccess = EVENT_ALL_ACCESS;

}  // namespace

Win32KernelObjects::Win32KernelObjects() {
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        return;
    }
    DWORD size = 0;
    ::GetTokenInformation(rawToken, TokenUser, nullptr, 0, &size);
    if (size > 0) {
        tokenUser_.resize(size);
        if (!::GetTokenInformation(rawToken, TokenUser, tokenUser_.data(), size, &size)) {
            tokenUser_.clear();
        }
    }
    ::CloseHandle(rawToken);
    if (tokenUser_.empty()) {
        return;
    }
    PSID user = reinterpret_cast<TOKEN_USER*>(tokenUser_.data())->User.Sid;
    if (!::IsValidSid(user)) {
        return;
    }
    const DWORD listSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + ::GetLengthSid(user);
    accessList_.resize(listSize);
    descriptor_.resize(sizeof(SECURITY_DESCRIPTOR));
    PACL list = reinterpret_cast<PACL>(accessList_.data());
    PSECURITY_DESCRIPTOR descriptor = descriptor_.data();
    if (!::InitializeAcl(list, listSize, ACL_REVISION) ||
        !::AddAccessAllowedAce(list, ACL_REVISION, kObjectAllAccess, user) ||
        !::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(descriptor, TRUE, list, FALSE)) {
        return;
    }
    attributes_.resize(sizeof(SECURITY_ATTRIBUTES));
    auto* attributes = reinterpret_cast<SECURITY_ATTRIBUTES*>(attributes_.data());
    attributes->nLength = sizeof(SECURITY_ATTRIBUTES);
    attributes->lpSecurityDescriptor = descriptor;
    attributes->bInheritHandle = FALSE;
}

void* Win32KernelObjects::Security() {
    return attributes_.empty() ? nullptr : attributes_.data();
}

// The names are converted before each call, so that nothing runs between the call and the
// reading of its last-error value.

KernelHandle Win32KernelObjects::CreateNamedMutex(std::u16string_view name, Status* lastError) {
    const std::wstring objectName = win32::WString(name);
    auto* security = static_cast<SECURITY_ATTRIBUTES*>(Security());
    HANDLE handle = ::CreateMutexW(security, FALSE, objectName.c_str());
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
    auto* security = static_cast<SECURITY_ATTRIBUTES*>(Security());
    HANDLE handle = ::CreateEventW(security, manualReset, initiallySignalled, objectName.c_str());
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
