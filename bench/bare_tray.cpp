// The floor of the agent's start and idle footprint: a bare Win32 program with what the agent
// needs at the least to sit in the notification area: a hidden window, an icon in the
// notification area and a 1500 ms timer. Ends on WM_CLOSE; with "--exit" it ends at once (the
// floor of a bare process start).
#include "platform/win32/win32.h"

#include <shellapi.h>

namespace {

constexpr wchar_t kClassName[] = L"FW_BENCH_BARE_TRAY";
constexpr UINT kIconId = 100;
constexpr UINT kTrayCallback = WM_USER + 1;
constexpr UINT_PTR kTimerId = 99;

NOTIFYICONDATAW IconData(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = window;
    data.uID = kIconId;
    return data;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            NOTIFYICONDATAW data = IconData(window);
            data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
            data.uCallbackMessage = kTrayCallback;
            data.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
            wcscpy(data.szTip, L"bare tray");
            ::Shell_NotifyIconW(NIM_ADD, &data);
            ::SetTimer(window, kTimerId, 1500, nullptr);
            return 0;
        }
        case WM_TIMER:
            return 0;
        case WM_DESTROY: {
            ::KillTimer(window, kTimerId);
            NOTIFYICONDATAW data = IconData(window);
            ::Shell_NotifyIconW(NIM_DELETE, &data);
            ::PostQuitMessage(0);
            return 0;
        }
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    if (arguments && wcsstr(arguments, L"--exit")) {
        return 0;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!::RegisterClassW(&windowClass)) {
        return 1;
    }
    if (!::CreateWindowExW(0, kClassName, L"bare tray", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 200,
                           100, nullptr, nullptr, instance, nullptr)) {
        return 1;
    }
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    return 0;
}
