#pragma once
// Looks at windows, menus and notification-area icons from outside, as a user or the shell
// would: for the tests of the main window and of the running agent (Windows only).
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32.h"

#include <commctrl.h>
#include <shellapi.h>

namespace probe {

// Polls until the condition holds or the time is up; answers whether it held.
inline bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    const int length = ::GetClassNameW(window, name, 256);
    return std::wstring(name, length > 0 ? length : 0);
}

// The top-level windows of a class that belong to the process.
inline std::vector<HWND> TopLevelWindows(const wchar_t* className, DWORD processId) {
    struct Search {
        const wchar_t* className;
        DWORD processId;
        std::vector<HWND> found;
    } search{className, processId, {}};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId && ClassName(window) == s->className) {
                s->found.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline HWND FindTopLevel(const wchar_t* className, DWORD processId) {
    std::vector<HWND> found = TopLevelWindows(className, processId);
    return found.empty() ? nullptr : found.front();
}

// The shell answers a change of an icon that it does not have with a failure, so a change that
// changes nothing tells whether the window's icon is in the notification area.
inline bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = owner;
    data.uID = id;
    data.uFlags = 0;
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// A real click of a mouse button at a point of the screen, through the system's input queue:
// `down` and `up` are the button's MOUSEEVENTF_ flags. Each event carries its own position:
// Wine's desktop passes the X server's pointer motions on late when it is busy, so a cursor
// placed by SetCursorPos alone can be moved back to an older place (where the previous click
// went) before the press arrives, and the press lands there.
inline void ClickOnScreen(POINT point, DWORD down, DWORD up) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    // Normalised coordinates rounded up, so that mapping them back onto pixels (rounding down)
    // gives exactly the point.
    const auto normalised = [](long pixel, int extent) {
        return extent > 0 ? static_cast<LONG>((pixel * 65536 + extent - 1) / extent) : 0L;
    };
    ::SetCursorPos(point.x, point.y);
    INPUT input[3] = {};
    const DWORD flags[3] = {0, down, up};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_MOUSE;
        input[i].mi.dx = normalised(point.x, width);
        input[i].mi.dy = normalised(point.y, height);
        input[i].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags[i];
    }
    ::SendInput(3, input, sizeof(INPUT));
}

// The visible popup menu window of a process, if one is open.
inline HWND OpenPopupMenu(DWORD processId) {
    for (HWND window : TopLevelWindows(L"#32768", processId)) {
        if (::IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

// Keys as the user presses them in the window that has the keyboard focus on that thread.
inline HWND FocusOf(DWORD threadId) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(threadId, &info)) {
        return nullptr;
    }
    return info.hwndFocus ? info.hwndFocus : info.hwndActive;
}

inline void PressKey(HWND target, WPARAM key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Saves the screen area as a 24-bit bitmap file.
inline bool SaveScreenshot(const RECT& area, const std::wstring& path) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return false;
    }
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as a bitmap file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap != nullptr) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        ::SelectObject(memory, old);
        ::GdiFlush();
        const DWORD stride = ((width * 3 + 3) / 4) * 4;
        const DWORD imageSize = stride * height;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;
        HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            saved = ::WriteFile(out, &file, sizeof file, &written, nullptr) &&
                    ::WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
                    ::WriteFile(out, bits, imageSize, &written, nullptr);
            ::CloseHandle(out);
        }
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return saved;
}

}  // namespace probe
