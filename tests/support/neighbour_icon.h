#pragma once
// A notification-area icon of another program for the tests of the running agent (Windows only).
#include <cwchar>

#include "platform/win32/win32.h"

#include <shellapi.h>

namespace probe {

// An icon of another program in the notification area, as a desktop has. Without one, Wine's
// notification area hides its own window when the agent's icon, the last one, goes; with bare X
// windows (no Wine desktop) and no window manager that hiding waits two seconds for the window
// manager, and the agent's request to remove its icon waits with it.
class NeighbourIcon {
public:
    NeighbourIcon() {
        window_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    nullptr, nullptr);
        NOTIFYICONDATAW data = Data();
        data.uFlags = NIF_ICON | NIF_TIP;
        data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
        wcscpy(data.szTip, L"Neighbour");
        added_ = ::Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    }
    ~NeighbourIcon() {
        NOTIFYICONDATAW data = Data();
        ::Shell_NotifyIconW(NIM_DELETE, &data);
        ::DestroyWindow(window_);
    }
    bool Added() const { return added_; }

private:
    NOTIFYICONDATAW Data() const {
        NOTIFYICONDATAW data{};
        data.cbSize = NOTIFYICONDATAW_V2_SIZE;
        data.hWnd = window_;
        data.uID = 1;
        return data;
    }
    HWND window_ = nullptr;
    bool added_ = false;
};

}  // namespace probe
