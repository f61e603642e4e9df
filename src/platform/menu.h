#pragma once
// Menus: the notification-area menu loaded from the current resource module and the main
// window's system menu.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/geometry.h"

namespace platform {

namespace tpm {
inline constexpr std::uint32_t kRightButton = 0x0002;   // TPM_RIGHTBUTTON
inline constexpr std::uint32_t kRightAlign = 0x0008;    // TPM_RIGHTALIGN
inline constexpr std::uint32_t kVCenterAlign = 0x0010;  // TPM_VCENTERALIGN
inline constexpr std::uint32_t kNoNotify = 0x0080;      // TPM_NONOTIFY
inline constexpr std::uint32_t kReturnCmd = 0x0100;     // TPM_RETURNCMD
}  // namespace tpm

// GetMenuItemID's answer for a submenu or a position that does not exist.
inline constexpr std::uint32_t kNoMenuItem = 0xFFFFFFFF;

class IMenu {
public:
    // Destroying an owned menu (a loaded one) destroys it in the system; a view (a submenu, the
    // system menu) only lets go of it.
    virtual ~IMenu() = default;

    virtual int ItemCount() = 0;
    // The command of the item at the position; 0 for a separator, kNoMenuItem for a submenu.
    virtual std::uint32_t ItemId(int position) = 0;
    virtual bool RemoveAt(int position) = 0;  // RemoveMenu by position
    virtual bool AppendSeparator() = 0;
    virtual bool AppendItem(std::uint32_t command, std::u16string_view text) = 0;
    // The submenu at the position, valid while this menu lives; null when there is none.
    virtual std::unique_ptr<IMenu> SubMenu(int position) = 0;
    // TrackPopupMenu for the main window; with tpm::kReturnCmd the chosen command, 0 for none.
    virtual std::uint32_t Track(std::uint32_t flags, Point at) = 0;
};

class IMenus {
public:
    virtual ~IMenus() = default;
    // A menu resource of the current resource module; null when it cannot be loaded.
    virtual std::unique_ptr<IMenu> LoadMenuResource(std::uint32_t id) = 0;
    // The main window's system menu; null when it has none.
    virtual std::unique_ptr<IMenu> SystemMenu() = 0;
    // EndMenu: closes the menu that this thread shows, as a click beside it would (its Track
    // answers 0); nothing when none is open.
    virtual void EndOpenMenu() = 0;
};

}  // namespace platform
