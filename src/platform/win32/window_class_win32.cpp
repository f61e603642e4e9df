/*
 * Registers and unregisters dialog classes under one module instance, which both calls pass so
 * that a class is found again by its name.
 */
#include "platform/win32/window_class_win32.h"

namespace platform {

std::uint16_t Win32WindowClasses::RegisterDialogClass(const DialogClassSpec& spec) {
    WNDCLASSW info{};
    info.style = spec.style;
    // This procedure keeps its own state in the window's extra bytes, so windowExtraBytes must be
    // at least DLGWINDOWEXTRA, 30.
    info.lpfnWndProc = ::DefDlgProcW;
    info.cbClsExtra = 0;
    info.cbWndExtra = spec.windowExtraBytes;
    info.hInstance = ownModule_;
    info.hIcon = ::LoadIconW(resources_, MAKEINTRESOURCEW(spec.iconResource));
    info.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    info.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(spec.background));
    info.lpszMenuName = nullptr;
    info.lpszClassName = win32::W(spec.name);
    return ::RegisterClassW(&info);
}

bool Win32WindowClasses::UnregisterByName(std::u16string_view name) {
    const std::wstring buffer = win32::WString(name);
    return ::UnregisterClassW(buffer.c_str(), ownModule_) != FALSE;
}

}  // namespace platform
