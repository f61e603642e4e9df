#include "platform/win32/modules_win32.h"

#include <vector>

#include "platform/win32/dll_search.h"

namespace platform {
namespace {

using win32::U16;
using win32::WString;

// The export every language module carries; cdecl, the caller removes the arguments.
using GetProgVersionFunction = int(__cdecl*)(wchar_t* buffer, int capacity);

ModuleHandle g_resourceModule = kNoModule;

HMODULE ToHmodule(ModuleHandle module) {
    return module == kNoModule ? ::GetModuleHandleW(nullptr) : reinterpret_cast<HMODULE>(module);
}

}  // namespace

std::u16string Win32Modules::ExecutableFolder() const {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            std::u16string path = U16(buffer.data(), length);
            return path.substr(0, path.find_last_of(u"\\/") + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

ModuleHandle Win32Modules::LoadModule(std::u16string_view fullPath) {
    return reinterpret_cast<ModuleHandle>(win32::LoadModuleByFullPath(WString(fullPath)));
}

void Win32Modules::ReleaseModule(ModuleHandle module) {
    if (module != kNoModule) {
        ::FreeLibrary(reinterpret_cast<HMODULE>(module));
    }
}

bool Win32Modules::CallVersionExport(ModuleHandle module, char16_t* buffer,
                                     std::uint32_t capacity) {
    if (module == kNoModule) {
        return false;
    }
    auto function = reinterpret_cast<GetProgVersionFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(reinterpret_cast<HMODULE>(module), "GetProgVersion")));
    if (function == nullptr) {
        return false;
    }
    function(reinterpret_cast<wchar_t*>(buffer), static_cast<int>(capacity));
    return true;
}

std::u16string Win32Modules::LoadStringResource(ModuleHandle module, std::uint32_t id) const {
    // String numbers are 16 bits in a string table; a larger one would wrap onto another text.
    if (id > 0xFFFF) {
        return {};
    }
    // With no buffer size the system answers a pointer into the resource itself, so texts of any
    // length come back whole.
    const wchar_t* text = nullptr;
    int length = ::LoadStringW(ToHmodule(module), id, reinterpret_cast<wchar_t*>(&text), 0);
    if (length <= 0 || text == nullptr) {
        return {};
    }
    return U16(text, static_cast<std::size_t>(length));
}

void Win32Modules::SetResourceModule(ModuleHandle module) {
    g_resourceModule = module;
}

ModuleHandle Win32Modules::ResourceModule() const {
    return g_resourceModule;
}

namespace win32 {
HINSTANCE ResourceInstance() {
    return ToHmodule(g_resourceModule);
}
}  // namespace win32

}  // namespace platform
