#pragma once
// The notification-area icon of the main window (Shell_NotifyIconW).
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

namespace nif {
inline constexpr std::uint32_t kMessage = 0x01;  // NIF_MESSAGE
inline constexpr std::uint32_t kIcon = 0x02;     // NIF_ICON
inline constexpr std::uint32_t kTip = 0x04;      // NIF_TIP
// The standard tooltip also for an icon with NOTIFYICON_VERSION_4, which otherwise shows none.
inline constexpr std::uint32_t kShowTip = 0x80;  // NIF_SHOWTIP
}  // namespace nif

// Notifications of the icon beyond the mouse messages, for the keyboard (NOTIFYICON_VERSION_4).
namespace nin {
inline constexpr std::uint32_t kSelect = 0x0400;       // NIN_SELECT: chosen with the mouse
inline constexpr std::uint32_t kKeySelect = 0x0401;    // NIN_KEYSELECT: Space or Enter on the icon
inline constexpr std::uint32_t kContextMenu = 0x007B;  // WM_CONTEXTMENU: Shift+F10, the menu key
}  // namespace nin

// The tooltip field holds 128 characters, its terminator included.
inline constexpr std::size_t kTrayTipCapacity = 127;
// A balloon's title holds 64 characters, its text 256, their terminators included.
inline constexpr std::size_t kBalloonTitleCapacity = 63;
inline constexpr std::size_t kBalloonTextCapacity = 255;

struct TrayIconData {
    std::uint32_t id = 0;
    std::uint32_t flags = 0;  // nif
    std::uint32_t callbackMessage = 0;
    // Icon resource of the program's own file; the adapter loads it for the call and destroys
    // it afterwards.
    std::uint32_t iconResource = 0;
    std::u16string tip;  // at most kTrayTipCapacity characters
};

class ITrayIcons {
public:
    virtual ~ITrayIcons() = default;
    // NIM_ADD with the record of system version 5.0 for the main window.
    virtual bool Add(const TrayIconData& icon) = 0;
    // NIM_MODIFY of an added icon: its flags, message, icon and tip as given. A record that asks
    // for kShowTip is the full record of the shells that know version 4 (the older record's size
    // tells the shell to ignore flags it did not have); every other one that of version 5.0.
    virtual bool Modify(const TrayIconData& icon) = 0;
    // NIM_DELETE of the main window's icon with that identifier.
    virtual bool Delete(std::uint32_t id) = 0;
    // NIM_SETVERSION with NOTIFYICON_VERSION_4 for an added icon: the shell then tells of the
    // keyboard's selection too, with the event in the low word of lParam, the icon in the high
    // word and the icon's place on the screen in wParam. False when the shell refuses.
    virtual bool UseVersion4(std::uint32_t id) = 0;
    // NIM_SETFOCUS: the keyboard goes back to the notification area, at the icon.
    virtual bool ReturnFocus(std::uint32_t id) = 0;
    // NIM_MODIFY with NIF_INFO of an added icon: the shell shows a notification (a balloon) with
    // the information icon, the title and the text, each cut to its field's capacity. The icon's
    // own data stays as it is.
    virtual bool ShowBalloon(std::uint32_t id, const std::u16string& title,
                             const std::u16string& text) = 0;
};

}  // namespace platform
