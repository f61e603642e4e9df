/*
 * Walks the system's volumes, their mount paths and the drives, turning BOOL and handle results
 * into a Status. A walk starts with FirstVolume, goes on with NextVolume on the handle it gave,
 * and ends with CloseVolumeFind. Failures carry the calling thread's last error.
 */
#include "platform/win32/volumes_win32.h"

#include <string>

#include "platform/win32/dll_search.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

using win32::WString;

constexpr wchar_t kKernelLibrary[] = L"Kernel32.dll";
constexpr char kVolumePathNamesFunction[] = "GetVolumePathNamesForVolumeNameW";

using VolumePathNamesFunction = BOOL(WINAPI*)(LPCWSTR, LPWCH, DWORD, PDWORD);

HANDLE ToHandle(VolumeFindHandle find) {
    return reinterpret_cast<HANDLE>(find);
}

Status LastError() {
    return static_cast<Status>(::GetLastError());
}

}  // namespace

bool Win32Volumes::HasVolumePathNamesFunction() {
    win32::ScopedModule kernel(win32::LoadSystemLibrary(kKernelLibrary));
    return kernel && ::GetProcAddress(kernel.Get(), kVolumePathNamesFunction) != nullptr;
}

Status Win32Volumes::FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) {
    HANDLE handle = ::FindFirstVolumeW(reinterpret_cast<wchar_t*>(name), nameChars);
    // Failure is INVALID_HANDLE_VALUE here, not null, so a plain null test would let it through.
    if (handle == INVALID_HANDLE_VALUE) {
        *find = kNoVolumeFind;
        return LastError();
    }
    *find = reinterpret_cast<VolumeFindHandle>(handle);
    return kSuccess;
}

Status Win32Volumes::NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) {
    // The end of the list also comes back as a failure, ERROR_NO_MORE_FILES, which the caller must
    // tell apart from a real error.
    return ::FindNextVolumeW(ToHandle(find), reinterpret_cast<wchar_t*>(name), nameChars)
               ? kSuccess
               : LastError();
}

Status Win32Volumes::CloseVolumeFind(VolumeFindHandle find) {
    return ::FindVolumeClose(ToHandle(find)) ? kSuccess : LastError();
}

Status Win32Volumes::VolumePathNames(std::u16string_view volumeName, char16_t* paths,
                                     std::uint32_t pathChars, std::uint32_t* returnedChars) {
    // Held to the end of the method, so that the module stays loaded while the looked-up function
    // runs.
    win32::ScopedModule kernel(win32::LoadSystemLibrary(kKernelLibrary));
    FARPROC address = kernel ? ::GetProcAddress(kernel.Get(), kVolumePathNamesFunction) : nullptr;
    if (address == nullptr) {
        return LastError();
    }
    // The step through a plain function pointer keeps compilers from warning about a cast between
    // unlike function types.
    auto function =
        reinterpret_cast<VolumePathNamesFunction>(reinterpret_cast<void (*)()>(address));
    // Passed on after a failure too: when the buffer is too small, the status is ERROR_MORE_DATA
    // and this is the size needed. With pathChars 4 and a list of 9 units, the caller gets 9 and
    // can retry.
    DWORD length = 0;
    BOOL ok = function(WString(volumeName).c_str(), reinterpret_cast<wchar_t*>(paths), pathChars,
                       &length);
    Status status = ok ? kSuccess : LastError();
    *returnedChars = length;
    return status;
}

std::uint32_t Win32Volumes::LogicalDrives() {
    // One bit for each drive letter, A in bit 0: drives A and C alone give 5. Zero means the call
    // failed.
    return ::GetLogicalDrives();
}

std::uint32_t Win32Volumes::DriveType(std::u16string_view root) {
    return ::GetDriveTypeW(WString(root).c_str());
}

Status Win32Volumes::DiskFreeSpace(std::u16string_view root) {
    // No sizes are asked for; the answer is only whether the system could read them for this root.
    return ::GetDiskFreeSpaceExW(WString(root).c_str(), nullptr, nullptr, nullptr) ? kSuccess
                                                                                   : LastError();
}

}  // namespace platform
