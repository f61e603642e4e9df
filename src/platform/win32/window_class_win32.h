#pragma once
// Window classes registered for the program's own module.
#include "platform/win32/win32.h"
#include "platform/window_class.h"

namespace platform {

class Win32WindowClasses final : public IWindowClasses {
public:
    // Classes belong to `ownModule`; their icons come from `resources`.
    Win32WindowClasses(HINSTANCE ownModule, HMODULE resources)
        : ownModule_(ownModule), resources_(resources) {}

    std::uint16_t RegisterDialogClass(const DialogClassSpec& spec) override;
    bool UnregisterByName(std::u16string_view name) override;

private:
    HINSTANCE ownModule_;
    HMODULE resources_;
};

}  // namespace platform
