#pragma once
// The window port over a dialog window. The window handle is attached when the dialog is
// created; the tray, menu and timer adapters of the same window reach it through this object.
#include "platform/win32/win32.h"
#include "platform/window.h"

namespace platform {

class Win32Window final : public IWindow {
public:
    // Icons come from the resource module.
    explicit Win32Window(HMODULE resources) : resources_(resources) {}
    void Attach(HWND window) { window_ = window; }
    HWND Handle() const { return window_; }
    std::uintptr_t HandleValue() const override {
        return reinterpret_cast<std::uintptr_t>(window_);
    }

    bool IsVisible() override;
    void Show(int command) override;
    void SetForeground() override;
    bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void EndDialog(std::intptr_t result) override;
    Point CursorPos() override;
    IconHandle LoadAppIcon(std::uint32_t id) override;
    void SetIcon(IconHandle icon, bool big) override;
    std::uint32_t Dpi() override;
    void SetBounds(const Rect& bounds) override;
    int IsButtonChecked(int id) override;
    void CheckButton(int id, int state) override;
    std::u16string ItemText(int id) override;
    void ShowItem(int id, bool visible) override;
    void FocusFirstTabStop() override;

private:
    HMODULE resources_;
    HWND window_ = nullptr;
};

}  // namespace platform
