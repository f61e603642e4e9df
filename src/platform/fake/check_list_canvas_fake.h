#pragma once
// A check list's drawing context that records what is drawn, in the order it is drawn.
#include <string>
#include <utility>
#include <vector>

#include "platform/check_list.h"
#include "platform/fake/row_canvas_fake.h"

namespace platform {

class FakeCheckListCanvas final : public ICheckListCanvas {
public:
    struct Box {
        Rect rect;
        bool checked;
        bool enabled;
    };

    int TextWidth(std::u16string_view text) override { return row.TextWidth(text); }
    Color SysColor(int index) override { return row.SysColor(index); }
    Color SetTextColor(Color color) override { return row.SetTextColor(color); }
    Color SetBkColor(Color color) override { return row.SetBkColor(color); }
    void FillSysColor(const Rect& rect, int index) override { row.FillSysColor(rect, index); }
    void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override {
        row.DrawTextLine(text, rect, format);
    }
    void DrawFocusRect(const Rect& rect) override { row.DrawFocusRect(rect); }
    void DrawCheckBox(const Rect& box, bool checked, bool enabled) override {
        boxes.push_back({box, checked, enabled});
    }

    FakeRowCanvas row;  // fills, texts with their colours, focus rectangles
    std::vector<Box> boxes;
};

}  // namespace platform
