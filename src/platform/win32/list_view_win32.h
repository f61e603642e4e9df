/*
 * Wraps a list view window that somebody else creates and destroys. The handle is given either at
 * construction or later through Attach, and the operations then go to that window. No rows, texts
 * or widths are kept here, so every query reflects the control's present state.
 */
#pragma once
// The list view port over a SysListView32 control.
#include "platform/list_view.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32ListView final : public IListView {
public:
    Win32ListView() = default;
    explicit Win32ListView(HWND control) : control_(control) {}
    void Attach(HWND control) { control_ = control; }
    HWND Handle() const { return control_; }

    bool DeleteColumn(int column) override;
    int InsertColumn(int column, std::u16string_view title, int width, int format) override;
    bool GetColumnWidth(int column, int* width) override;
    bool SetColumnWidth(int column, int width) override;
    int GetItemCount() override;
    int InsertItem(int row, std::u16string_view text, std::uint32_t data) override;
    bool SetItemText(int row, int column, std::u16string_view text) override;
    bool DeleteAllItems() override;
    std::u16string GetItemText(int row, int column, int capacity) override;
    bool GetItemData(int row, std::uint32_t* data) override;
    std::uint32_t GetItemState(int row, std::uint32_t mask) override;
    bool SetItemState(int row, std::uint32_t state, std::uint32_t mask) override;
    bool EnsureVisible(int row, bool partialOk) override;
    bool GetItemRect(int row, int code, Rect* rect) override;
    bool HasFocus() override;
    std::uint32_t GetStyle() override;
    bool IsEnabled() override;

private:
    // Null until attached; not owned, so the object must not be used after the window has gone.
    HWND control_ = nullptr;
};

}  // namespace platform
