#pragma once
// A window in memory: visibility, foreground requests, posted messages, the dialog's end, the
// cursor, its icons, its controls' texts and check states.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

class FakeWindow final : public IWindow {
public:
    struct Posted {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        friend bool operator==(const Posted&, const Posted&) = default;
    };

    std::uintptr_t HandleValue() const override { return handle; }
    bool IsVisible() override { return visible; }
    void Show(int command) override {
        shows.push_back(command);
        visible = command != sw::kHide;
    }
    void SetForeground() override { ++foregroundRequests; }
    bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        posted.push_back({message, wParam, lParam});
        return true;
    }
    void EndDialog(std::intptr_t result) override { endResult = result; }
    Point CursorPos() override { return cursor; }
    IconHandle LoadAppIcon(std::uint32_t id) override {
        auto it = icons.find(id);
        return it == icons.end() ? 0 : it->second;
    }
    void SetIcon(IconHandle icon, bool big) override { (big ? bigIcon : smallIcon) = icon; }
    std::uint32_t Dpi() override { return dpi; }
    void SetBounds(const Rect& rect) override { bounds = rect; }
    // Controls: a check box's state, the texts of the template's controls, the hidden ones. A
    // control is there when it has a text.
    int IsButtonChecked(int id) override {
        auto it = checks.find(id);
        return it == checks.end() || itemTexts.count(id) == 0 ? 0 : it->second;
    }
    void CheckButton(int id, int state) override {
        if (itemTexts.count(id) != 0) {
            checks[id] = state;
        }
    }
    std::u16string ItemText(int id) override {
        auto it = itemTexts.find(id);
        return it == itemTexts.end() ? std::u16string() : it->second;
    }
    void ShowItem(int id, bool visible) override {
        if (visible) {
            hiddenItems.erase(id);
        } else {
            hiddenItems.insert(id);
        }
    }
    void FocusFirstTabStop() override { ++firstTabStopFocused; }

    std::uintptr_t handle = 0x517;
    bool visible = true;  // a dialog starts visible until its first paint hides it
    std::vector<int> shows;
    int firstTabStopFocused = 0;
    int foregroundRequests = 0;
    std::vector<Posted> posted;
    std::optional<std::intptr_t> endResult;
    Point cursor{640, 1000};
    std::map<std::uint32_t, IconHandle> icons{{100, 0x1234}};
    IconHandle bigIcon = 0;
    IconHandle smallIcon = 0;
    std::uint32_t dpi = 96;
    Rect bounds;
    std::map<int, int> checks;
    std::map<int, std::u16string> itemTexts;
    std::set<int> hiddenItems;
};

}  // namespace platform
