#include "platform/win32/process_info_win32.h"

#include "platform/win32/win32.h"

namespace platform {

Win32ProcessInfo::Win32ProcessInfo(const wchar_t* arguments) : arguments_(win32::U16(arguments)) {}

std::uint32_t Win32ProcessInfo::ModuleFileName(char16_t* buffer, std::uint32_t capacity,
                                               Status* lastError) const {
    ::SetLastError(ERROR_SUCCESS);  // a call that fits leaves the last error as it was
    DWORD length = ::GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(buffer), capacity);
    *lastError = ::GetLastError();
    return length;
}

}  // namespace platform
