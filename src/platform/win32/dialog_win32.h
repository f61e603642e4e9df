#pragma once
// The dialog port over a dialog window, and the combo box port over a combo box control.
#include "platform/combo_box.h"
#include "platform/dialog.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32Dialog final : public IDialog {
public:
    void Attach(HWND dialog) { dialog_ = dialog; }
    HWND Handle() const { return dialog_; }

    void EndDialog(std::intptr_t result) override;
    void SetItemText(int id, std::u16string_view text) override;
    void ShowItem(int id, bool visible) override;
    bool IsItemEnabled(int id) override;
    void EnableItem(int id, bool enabled) override;
    int IsButtonChecked(int id) override;
    void CheckButton(int id, int state) override;
    void SetItemSize(int id, int width, int height) override;
    int SystemMetric(int index) override;

private:
    // Borrowed: nothing here destroys the window, and a second Attach simply replaces the handle.
    HWND dialog_ = nullptr;
};

class Win32ComboBox final : public IComboBox {
public:
    void Attach(HWND control) { control_ = control; }

    int AddLine(std::u16string_view text) override;
    int Count() override;
    int GetSelection() override;
    void SetSelection(int line) override;

private:
    HWND control_ = nullptr;
};

}  // namespace platform
