#pragma once
// Menus in memory: menu resources by number, the window's system menu, and a record of every
// menu shown with the command the user is to choose.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/menu.h"

namespace platform {

struct FakeMenuData;

struct FakeMenuItem {
    std::uint32_t id = 0;
    std::u16string text;
    bool separator = false;
    std::shared_ptr<FakeMenuData> sub;
};

struct FakeMenuData {
    std::vector<FakeMenuItem> items;
};

// Helpers for building menus in tests.
FakeMenuItem MenuItem(std::uint32_t id, std::u16string text);
FakeMenuItem MenuSeparator();
FakeMenuItem MenuPopup(std::u16string text, std::vector<FakeMenuItem> items);

class FakeMenus final : public IMenus {
public:
    struct Tracked {
        std::vector<FakeMenuItem> items;  // as shown
        std::uint32_t flags;
        Point at;
    };

    std::unique_ptr<IMenu> LoadMenuResource(std::uint32_t id) override;
    std::unique_ptr<IMenu> SystemMenu() override;
    void EndOpenMenu() override { ++endRequests; }

    std::map<std::uint32_t, FakeMenuData> resources;
    std::shared_ptr<FakeMenuData> systemMenu = std::make_shared<FakeMenuData>();
    bool hasSystemMenu = true;
    int loaded = 0;
    int destroyed = 0;
    std::vector<Tracked> tracked;
    int endRequests = 0;
    // The command the user picks from a shown menu; 0 dismisses it.
    std::function<std::uint32_t(const std::vector<FakeMenuItem>&)> choose;
};

}  // namespace platform
