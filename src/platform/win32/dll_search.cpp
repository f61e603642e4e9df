#include "platform/win32/dll_search.h"

#include <string>
#include <vector>

namespace platform::win32 {
namespace {

// The LOAD_LIBRARY_SEARCH_* flags and SetDefaultDllDirectories came with an update to Windows 7;
// a system without it answers them with ERROR_INVALID_PARAMETER. The system's own advice is to
// ask for AddDllDirectory. Both are looked up at run time so that the program still starts there.
FARPROC Kernel32Function(const char* name) {
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    return kernel ? ::GetProcAddress(kernel, name) : nullptr;
}

bool SearchFlagsSupported() {
    static const bool supported = Kernel32Function("AddDllDirectory") != nullptr;
    return supported;
}

bool IsAbsolute(std::wstring_view path) {
    const bool driveRooted =
        path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool uncOrDevice = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    return driveRooted || uncOrDevice;
}

std::wstring SystemFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    UINT length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    }
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    return std::wstring(buffer.data(), length);
}

}  // namespace

void RestrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(Kernel32Function("SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) {
        return;
    }
    // Without the update at least the current folder leaves the search.
    ::SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(std::wstring_view name) {
    const std::wstring file(name);
    if (SearchFlagsSupported()) {
        return ::LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    const std::wstring folder = SystemFolder();
    if (folder.empty()) {
        return nullptr;
    }
    return ::LoadLibraryExW((folder + L"\\" + file).c_str(), nullptr,
                            LOAD_WITH_ALTERED_SEARCH_PATH);
}

HMODULE LoadModuleByFullPath(std::wstring_view fullPath) {
    if (!IsAbsolute(fullPath)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::wstring path(fullPath);
    if (SearchFlagsSupported()) {
        return ::LoadLibraryExW(path.c_str(), nullptr,
                                LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    // With a full path the loader takes exactly that file; the altered search path makes it look
    // for the module's own dependencies beside it rather than beside the program.
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace platform::win32
