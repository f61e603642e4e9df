#pragma once
// A drop-down list in memory: lines in the order they were added, one selection at most.
#include <string>
#include <vector>

#include "platform/combo_box.h"

namespace platform {

class FakeComboBox final : public IComboBox {
public:
    int AddLine(std::u16string_view text) override {
        lines.emplace_back(text);
        return static_cast<int>(lines.size()) - 1;
    }
    int Count() override { return static_cast<int>(lines.size()); }
    int GetSelection() override { return selection; }
    void SetSelection(int line) override { selection = line >= 0 && line < Count() ? line : -1; }

    std::vector<std::u16string> lines;
    int selection = -1;
};

}  // namespace platform
