#pragma once
// The list view port over a SysListView32 control, and the row drawing context over the device
// context of an owner-draw request.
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
    HWND control_ = nullptr;
};

class Win32RowCanvas final : public IRowCanvas {
public:
    explicit Win32RowCanvas(HDC dc) : dc_(dc) {}

    int TextWidth(std::u16string_view text) override;
    Color SysColor(int index) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    void FillSysColor(const Rect& rect, int index) override;
    void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override;
    void DrawFocusRect(const Rect& rect) override;

private:
    HDC dc_;
};

}  // namespace platform
