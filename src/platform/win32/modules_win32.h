#pragma once
// The modules port over the system's loader and resources. Handles given out are HMODULEs. The
// resource source is process-wide, like the instance handle it replaces: the window and dialog
// adapters take their templates, menus and icons from ResourceInstance().
#include "platform/modules.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32Modules final : public IModules {
public:
    std::u16string ExecutableFolder() const override;
    ModuleHandle LoadModule(std::u16string_view fullPath) override;
    void ReleaseModule(ModuleHandle module) override;
    bool CallVersionExport(ModuleHandle module, char16_t* buffer, std::uint32_t capacity) override;
    std::u16string LoadStringResource(ModuleHandle module, std::uint32_t id) const override;
    void SetResourceModule(ModuleHandle module) override;
    ModuleHandle ResourceModule() const override;
};

namespace win32 {
// The module that dialogs, menus, icons and strings come from: the language module once it has
// been made the resource source, the program's own file before.
HINSTANCE ResourceInstance();
}  // namespace win32

}  // namespace platform
