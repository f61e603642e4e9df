#include "platform/win32/tray_win32.h"

#include <shellapi.h>

#include <algorithm>

#include "platform/win32/scoped_handle.h"

namespace platform {

namespace {

// The notification record as system version 5.0 defined it, which every later shell accepts.
NOTIFYICONDATAW Version5Record(HWND window, std::uint32_t id) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = window;
    data.uID = id;
    return data;
}

// The record of an icon's own data. NIF_SHOWTIP came with the shells that know version 4, and
// a shell reads no flag that the record's size does not know of: such a record is the full one
// of those shells (its further members stay zero, and no flag names them).
static_assert(sizeof(NOTIFYICONDATAW) > NOTIFYICONDATAW_V3_SIZE,
              "the full record of the shells that know version 4 (with hBalloonIcon)");
NOTIFYICONDATAW IconRecord(HWND window, const TrayIconData& icon) {
    NOTIFYICONDATAW data = Version5Record(window, icon.id);
    if ((icon.flags & NIF_SHOWTIP) != 0) {
        data.cbSize = sizeof(NOTIFYICONDATAW);
    }
    return data;
}

}  // namespace

bool Win32TrayIcons::Add(const TrayIconData& icon) {
    return Put(NIM_ADD, icon);
}

bool Win32TrayIcons::Modify(const TrayIconData& icon) {
    return Put(NIM_MODIFY, icon);
}

bool Win32TrayIcons::Put(DWORD action, const TrayIconData& icon) {
    NOTIFYICONDATAW data = IconRecord(window_.Handle(), icon);
    data.uFlags = icon.flags;
    data.uCallbackMessage = icon.callbackMessage;
    win32::ScopedIcon image(static_cast<HICON>(
        ::LoadImageW(ownModule_, MAKEINTRESOURCEW(icon.iconResource), IMAGE_ICON,
                     ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0)));
    data.hIcon = image.Get();
    const std::size_t length =
        std::min({icon.tip.size(), kTrayTipCapacity, std::size(data.szTip) - 1});
    std::copy_n(icon.tip.data(), length, reinterpret_cast<char16_t*>(data.szTip));
    data.szTip[length] = L'\0';
    return ::Shell_NotifyIconW(action, &data) != FALSE;
}

bool Win32TrayIcons::Delete(std::uint32_t id) {
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), id);
    return ::Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

bool Win32TrayIcons::UseVersion4(std::uint32_t id) {
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), id);
    data.uVersion = NOTIFYICON_VERSION_4;
    return ::Shell_NotifyIconW(NIM_SETVERSION, &data) != FALSE;
}

bool Win32TrayIcons::ShowBalloon(std::uint32_t id, const std::u16string& title,
                                 const std::u16string& text) {
    // The record of system version 5.0 already has the balloon's fields.
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), id);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_INFO;
    const std::size_t titleLength =
        std::min({title.size(), kBalloonTitleCapacity, std::size(data.szInfoTitle) - 1});
    std::copy_n(title.data(), titleLength, reinterpret_cast<char16_t*>(data.szInfoTitle));
    data.szInfoTitle[titleLength] = L'\0';
    const std::size_t textLength =
        std::min({text.size(), kBalloonTextCapacity, std::size(data.szInfo) - 1});
    std::copy_n(text.data(), textLength, reinterpret_cast<char16_t*>(data.szInfo));
    data.szInfo[textLength] = L'\0';
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

bool Win32TrayIcons::ReturnFocus(std::uint32_t id) {
    NOTIFYICONDATAW data = Version5Record(window_.Handle(), id);
    return ::Shell_NotifyIconW(NIM_SETFOCUS, &data) != FALSE;
}

}  // namespace platform
