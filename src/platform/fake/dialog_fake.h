#pragma once
// A dialog in memory: its controls' texts, visibility, enabled and check states and sizes, the
// system metrics it reads, and its end.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/dialog.h"

namespace platform {

class FakeDialog final : public IDialog {
public:
    struct Size {
        int width = 0;
        int height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };

    void EndDialog(std::intptr_t result) override {
        ++endCalls;
        endResult = result;
    }
    void SetItemText(int id, std::u16string_view text) override { texts[id] = text; }
    void ShowItem(int id, bool visible) override {
        if (visible) {
            hidden.erase(id);
        } else {
            hidden.insert(id);
        }
    }
    bool IsItemEnabled(int id) override { return disabled.count(id) == 0; }
    void EnableItem(int id, bool enabled) override {
        if (enabled) {
            disabled.erase(id);
        } else {
            disabled.insert(id);
        }
    }
    int IsButtonChecked(int id) override {
        auto it = checks.find(id);
        return it == checks.end() ? bst::kUnchecked : it->second;
    }
    void CheckButton(int id, int state) override { checks[id] = state; }
    void SetItemSize(int id, int width, int height) override { sizes[id] = {width, height}; }
    int SystemMetric(int index) override {
        auto it = metrics.find(index);
        return it == metrics.end() ? 0 : it->second;
    }

    std::optional<std::intptr_t> endResult;
    int endCalls = 0;
    std::map<int, std::u16string> texts;
    std::set<int> hidden;
    // No method here fills this set: a test inserts ids to make IsItemEnabled answer false.
    std::set<int> disabled;
    std::map<int, int> checks;
    std::map<int, Size> sizes;
    std::map<int, int> metrics{{sm::kCxIcon, 32}, {sm::kCyIcon, 32}};
};

}  // namespace platform
