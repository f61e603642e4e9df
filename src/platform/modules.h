#pragma once
// The modules port: loadable libraries and the resources in them. The agent loads one language
// module per run, calls its version export and takes every dialog, menu, icon and text from it;
// the port says only what the system does, the decisions stay with the caller.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/port_handle.h"

namespace platform {

// A loaded module. kNoModule means none; as a resource source it stands for the program's own
// file.
using ModuleHandle = std::uintptr_t;
inline constexpr ModuleHandle kNoModule = 0;

class IModules {
public:
    virtual ~IModules() = default;

    // The folder of the running program's file, ending in a path separator.
    virtual std::u16string ExecutableFolder() const = 0;
    // Loads the library at exactly this full path (no search of other folders; the library's
    // own dependencies are looked for beside it). kNoModule when it cannot be loaded.
    virtual ModuleHandle LoadModule(std::u16string_view fullPath) = 0;
    // Releases one load of the module.
    virtual void ReleaseModule(ModuleHandle module) = 0;
    // Looks up the module's export "GetProgVersion" and calls it with the buffer and its capacity
    // in characters. False, with the buffer untouched, when the module has no such export.
    virtual bool CallVersionExport(ModuleHandle module, char16_t* buffer,
                                   std::uint32_t capacity) = 0;
    // The string with this number from the module's string table, as stored; empty when the
    // table has no such string (a stored text of length 0 is indistinguishable from that).
    virtual std::u16string LoadStringResource(ModuleHandle module, std::uint32_t id) const = 0;
    // The process's resource source: where dialogs, menus, icons and texts are looked up.
    virtual void SetResourceModule(ModuleHandle module) = 0;
    virtual ModuleHandle ResourceModule() const = 0;
};

// Owns one load of a module and releases it. A module that is the resource source when it is
// released stops being one first, so that no later lookup reaches into a freed module.
struct ModuleRefTraits : PortHandleTraits<IModules, ModuleHandle, kNoModule> {
    static void Close(IModules& modules, ModuleHandle module) {
        if (modules.ResourceModule() == module) {
            modules.SetResourceModule(kNoModule);
        }
        modules.ReleaseModule(module);
    }
};
using ModuleRef = PortHandle<ModuleRefTraits>;

}  // namespace platform
