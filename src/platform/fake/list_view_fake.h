#pragma once
// A list view in memory: columns, rows with texts, item data and state bits, keyboard focus,
// style and enabled state, and row rectangles laid out from the column widths. Selection and
// focus follow the control's rules: one focused row at most, and one selected row at most when
// the style asks for single selection. Inserting or deleting a column leaves the rows' texts as
// they are (the agent sets its columns before any row is added).
#include <vector>

#include "platform/list_view.h"

namespace platform {

class FakeListView final : public IListView {
public:
    struct Column {
        std::u16string title;
        int width = 0;
        int format = 0;
    };
    struct Row {
        std::vector<std::u16string> texts;  // by column
        std::uint32_t data = 0;
        std::uint32_t state = 0;
    };

    bool DeleteColumn(int column) override;
    int InsertColumn(int column, std::u16string_view title, int width, int format) override;
    bool GetColumnWidth(int column, int* width) override;
    bool SetColumnWidth(int column, int width) override;
    int GetItemCount() override { return static_cast<int>(rows.size()); }
    int InsertItem(int row, std::u16string_view text, std::uint32_t data) override;
    bool SetItemText(int row, int column, std::u16string_view text) override;
    bool DeleteAllItems() override;
    std::u16string GetItemText(int row, int column, int capacity) override;
    bool GetItemData(int row, std::uint32_t* data) override;
    std::uint32_t GetItemState(int row, std::uint32_t mask) override;
    bool SetItemState(int row, std::uint32_t state, std::uint32_t mask) override;
    bool EnsureVisible(int row, bool partialOk) override;
    bool GetItemRect(int row, int code, Rect* rect) override;
    bool HasFocus() override { return focus; }
    std::uint32_t GetStyle() override { return style; }
    bool IsEnabled() override { return enabled; }

    std::vector<Column> columns;
    std::vector<Row> rows;
    bool focus = false;
    std::uint32_t style = lvs::kReport | lvs::kSingleSel | lvs::kOwnerDrawFixed;
    bool enabled = true;
    int rowHeight = 17;
    int labelIndent = 0;          // the label starts this far right of the row's bounds
    int failInsertColumnAt = -1;  // an insertion at this index is refused
    bool refuseInsertItem = false;
    std::vector<int> ensuredVisible;  // rows asked to scroll into view

private:
    bool IsRow(int row) const { return row >= 0 && row < static_cast<int>(rows.size()); }
};

// A maker of a window's controls in memory: the list is there from the start (`exists`), or
// once the controls are made, unless the making is refused.
class FakeControlsMaker final : public IControlsMaker {
public:
    bool Exists() override { return exists; }
    bool Make() override {
        ++makes;
        if (!exists && !refuse) {
            exists = true;
        }
        return exists;
    }

    bool exists = false;
    bool refuse = false;
    int makes = 0;  // calls of Make
};

}  // namespace platform
