#pragma once
// A list view that comes into being when it is first needed: the first row, column or selection
// given to it makes the control (through its window's maker, which makes the window's other
// controls with it), and so does the window when it shows it. Until then it answers as an empty
// list, and what only changes an empty list (its rows deleted) makes nothing. Once the control is
// there, every call goes to it, and the window is told once, so that it can give the new control
// its columns.
#include <functional>

#include "platform/list_view.h"

class CLateListView final : public platform::IListView {
public:
    CLateListView(platform::IListView& control, platform::IControlsMaker& maker)
        : control_(control), maker_(maker) {}
    CLateListView(const CLateListView&) = delete;
    CLateListView& operator=(const CLateListView&) = delete;

    // Runs once, when the control has been made (or found), before the call that needed it goes
    // on; none for an empty function.
    void OnMade(std::function<void()> made) { made_ = std::move(made); }
    // Makes the control unless it is there; true when it is there afterwards.
    bool Make();
    // Takes the control over when its window's template made it already.
    void TakeOverIfThere();
    bool IsMade() const { return isMade_; }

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
    bool GetItemRect(int row, int code, platform::Rect* rect) override;
    bool HasFocus() override;
    std::uint32_t GetStyle() override;
    bool IsEnabled() override;

private:
    platform::IListView& control_;
    platform::IControlsMaker& maker_;
    std::function<void()> made_;
    bool isMade_ = false;
};
