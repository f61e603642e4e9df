#pragma once
// A drawing context that records what is drawn. Every character is `charWidth` pixels wide
// unless `widths` names another width for it.
#include <map>
#include <utility>
#include <vector>

#include "platform/list_view.h"

namespace platform {

class FakeTextWidth : public ITextWidth {
public:
    explicit FakeTextWidth(int charWidth = 6) : charWidth(charWidth) {}
    int TextWidth(std::u16string_view text) override {
        ++measured;
        int total = 0;
        for (char16_t c : text) {
            auto it = widths.find(c);
            total += it == widths.end() ? charWidth : it->second;
        }
        return total;
    }

    int charWidth;
    std::map<char16_t, int> widths;
    int measured = 0;
};

class FakeRowCanvas final : public IRowCanvas {
public:
    struct Fill {
        Rect rect;
        int colorIndex;
    };
    struct Text {
        std::u16string text;
        Rect rect;
        std::uint32_t format;
        Color textColor;
        Color bkColor;
    };

    // System colours are told apart by their index.
    static Color ColorOf(int index) { return 0x00100000u + static_cast<Color>(index); }

    int TextWidth(std::u16string_view text) override { return width.TextWidth(text); }
    Color SysColor(int index) override { return ColorOf(index); }
    Color SetTextColor(Color color) override { return std::exchange(textColor, color); }
    Color SetBkColor(Color color) override { return std::exchange(bkColor, color); }
    void FillSysColor(const Rect& rect, int index) override { fills.push_back({rect, index}); }
    void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override {
        texts.push_back({std::u16string(text), rect, format, textColor, bkColor});
    }
    void DrawFocusRect(const Rect& rect) override { focusRects.push_back(rect); }

    FakeTextWidth width;
    Color textColor = 0x00000001;  // what the context held before the row was drawn
    Color bkColor = 0x00000002;
    std::vector<Fill> fills;
    std::vector<Text> texts;
    std::vector<Rect> focusRects;
};

}  // namespace platform
