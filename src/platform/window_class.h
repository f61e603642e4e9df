#pragma once
// Window classes of the program's own module.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace cs {
inline constexpr std::uint32_t kVRedraw = 0x0001;  // CS_VREDRAW
inline constexpr std::uint32_t kHRedraw = 0x0002;  // CS_HREDRAW
inline constexpr std::uint32_t kDblClks = 0x0008;  // CS_DBLCLKS
}  // namespace cs

inline constexpr int kDialogWindowExtra = 30;  // DLGWINDOWEXTRA
inline constexpr int kColorWindow = 5;         // COLOR_WINDOW

// A class whose windows are dialogs: the system's default dialog procedure, the standard arrow
// cursor, no class extra bytes and no menu.
struct DialogClassSpec {
    std::u16string name;
    std::uint32_t style = 0;
    int windowExtraBytes = 0;
    std::uint32_t iconResource = 0;  // from the current resource module
    int background = 0;              // system colour index + 1, as the class brush
};

class IWindowClasses {
public:
    virtual ~IWindowClasses() = default;
    // RegisterClassW for the program's module instance: the class atom, 0 when it failed.
    virtual std::uint16_t RegisterDialogClass(const DialogClassSpec& spec) = 0;
    // UnregisterClassW for the program's module instance.
    virtual bool UnregisterByName(std::u16string_view name) = 0;
};

}  // namespace platform
