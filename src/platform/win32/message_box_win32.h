#pragma once
// The message-box port over MessageBoxW. A box of the main window has the window as its owner, so
// that it belongs to the agent's window and can be closed when the agent ends while it is open;
// the boxes of start-up, before there is a window, have none.
#include "platform/message_box.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_win32.h"

namespace platform {

class Win32MessageBox final : public IMessageBox {
public:
    Win32MessageBox() = default;
    // The owner's handle is read when a box opens.
    explicit Win32MessageBox(const Win32Window& owner) : owner_(&owner) {}

    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override;
    void CloseOpen() override;

private:
    const Win32Window* owner_ = nullptr;
    HWND open_ = nullptr;  // the box Show has open, once the system has made it
};

}  // namespace platform
