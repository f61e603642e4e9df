#pragma once
// A check list in memory, following the list box's rules: lines appended in order, one selection
// at most, a caret that stays on line 0 in a list without selection, and the check state kept
// per line.
#include <string>
#include <utility>
#include <vector>

#include "platform/check_list.h"

namespace platform {

class FakeCheckList final : public ICheckList {
public:
    struct Line {
        std::u16string text;
        int check = 0;
    };

    int AddLine(std::u16string_view text) override {
        lines.push_back({std::u16string(text), 0});
        return static_cast<int>(lines.size()) - 1;
    }
    void Clear() override {
        lines.clear();
        selection = -1;
        caret = 0;
        ++clears;
    }
    int Count() override { return static_cast<int>(lines.size()); }
    std::u16string LineText(int line) override { return IsLine(line) ? lines[line].text : u""; }
    int GetCheck(int line) override { return IsLine(line) ? lines[line].check : 0; }
    bool SetCheck(int line, int state) override {
        if (!IsLine(line)) {
            return false;
        }
        lines[line].check = state;
        return true;
    }
    int GetSelection() override { return selection; }
    void SetSelection(int line) override {
        selection = IsLine(line) ? line : -1;
        if (selection >= 0) {
            caret = selection;
        }
    }
    int GetCaret() override { return caret; }

    // The texts and the check states, for comparing in one go.
    std::vector<std::pair<std::u16string, int>> Lines() const {
        std::vector<std::pair<std::u16string, int>> out;
        for (const Line& line : lines) {
            out.emplace_back(line.text, line.check);
        }
        return out;
    }

    std::vector<Line> lines;
    int selection = -1;
    int caret = 0;
    int clears = 0;

private:
    bool IsLine(int line) const { return line >= 0 && line < static_cast<int>(lines.size()); }
};

}  // namespace platform
