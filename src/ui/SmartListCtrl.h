#pragma once
// The candidate list of the main window: a report-style list view whose rows the program draws
// itself (whole row highlighted, texts that do not fit cut and ended with "..."). The control
// remembers the row it last drew selected; that is how the window learns the user's choice.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "launch/CandidateList.h"
#include "platform/accessible.h"
#include "platform/list_view.h"

class CSmartListCtrl final : public ICandidateList {
public:
    explicit CSmartListCtrl(platform::IListView& view) : view_(view) {}

    // Replaces every column by the given ones, left-aligned; false (and no columns) when the two
    // lists differ in length, false as soon as an insertion fails.
    bool SetColumns(const std::vector<std::u16string>& titles,
                    const std::vector<std::uint16_t>& widths);
    // Appends a row with one text per column and the row value as item data, not selected.
    bool AddRow(const std::vector<std::u16string>& texts, std::uint32_t rowValue) override;
    // Scrolls row 0 into view and makes it the one selected and focused row.
    void SelectFirstRow() override;
    // The row last drawn selected, if it is still selected; otherwise -1 (and it is forgotten).
    int GetSelectedRow() override;
    void Clear() override { view_.DeleteAllItems(); }
    int RowCount() override { return view_.GetItemCount(); }
    // The row's item data.
    bool GetRowValue(int row, std::uint32_t* value) override {
        return view_.GetItemData(row, value);
    }

    // Draws one row for the list view's owner-draw request.
    void DrawItem(int row, platform::IRowCanvas& canvas);

    int LastSelectedRow() const { return lastSelectedRow; }

private:
    platform::IListView& view_;
    std::int32_t lastSelectedRow = -1;
};

// The text as it fits into `width` pixels with `margin` pixels to spare: unchanged when it fits,
// otherwise the longest prefix (of at most 255 characters) that fits together with "...", and at
// least one character, followed by "...".
std::u16string ShortenToFit(std::u16string_view text, int width, int margin,
                            platform::ITextWidth& measure);

// A row of the list as screen readers see it: a list item named by the texts of all its columns,
// whole (a drawn text may be cut to fit), joined by ", " and empty ones left out; selectable,
// selected as the list view keeps it, and focused when it has the focus rectangle and the list
// the keyboard focus. A row that does not exist reads as nothing.
platform::AccessibleItem AccessibleRow(platform::IListView& view, int row);
