/*
 * Serves menus as light IMenu objects over shared item lists. Loading a resource copies its whole
 * tree, so edits never reach the stored resource, while the system menu and submenus are views
 * onto existing data and edits through them last. FakeMenus must outlive the menus it hands out,
 * because they count their destruction and record their display in it.
 */
#include "platform/fake/menu_fake.h"

namespace platform {

FakeMenuItem MenuItem(std::uint32_t id, std::u16string text) {
    return FakeMenuItem{id, std::move(text), false, nullptr};
}

FakeMenuItem MenuSeparator() {
    return FakeMenuItem{0, {}, true, nullptr};
}

// A popup is told apart by its non-null sub alone; its id stays 0.
FakeMenuItem MenuPopup(std::u16string text, std::vector<FakeMenuItem> items) {
    auto sub = std::make_shared<FakeMenuData>();
    sub->items = std::move(items);
    return FakeMenuItem{0, std::move(text), false, std::move(sub)};
}

namespace {

class FakeMenu final : public IMenu {
public:
    FakeMenu(FakeMenus& menus, std::shared_ptr<FakeMenuData> data, bool owned)
        : menus_(menus), data_(std::move(data)), owned_(owned) {}
    ~FakeMenu() override {
        // Only loaded menus are counted, so a test can compare destroyed with loaded to find a
        // menu that was not released.
        if (owned_) {
            ++menus_.destroyed;
        }
    }

    int ItemCount() override { return static_cast<int>(data_->items.size()); }
    std::uint32_t ItemId(int position) override {
        if (!IsPosition(position)) {
            return kNoMenuItem;
        }
        const FakeMenuItem& item = data_->items[position];
        // Popups have no command and answer kNoMenuItem, as a bad position does; a separator
        // answers 0.
        if (item.sub) {
            return kNoMenuItem;
        }
        return item.separator ? 0 : item.id;
    }
    bool RemoveAt(int position) override {
        if (!IsPosition(position)) {
            return false;
        }
        data_->items.erase(data_->items.begin() + position);
        return true;
    }
    bool AppendSeparator() override {
        data_->items.push_back(MenuSeparator());
        return true;
    }
    bool AppendItem(std::uint32_t command, std::u16string_view text) override {
        data_->items.push_back(MenuItem(command, std::u16string(text)));
        return true;
    }
    std::unique_ptr<IMenu> SubMenu(int position) override {
        if (!IsPosition(position) || !data_->items[position].sub) {
            return nullptr;
        }
        // The view shares the popup's data, so removing an item here changes the parent's submenu
        // too, and the view stays usable after the parent object is gone.
        return std::make_unique<FakeMenu>(menus_, data_->items[position].sub, false);
    }
    std::uint32_t Track(std::uint32_t flags, Point at) override {
        // The items are recorded before choose runs, so the callback already finds this display in
        // tracked.
        menus_.tracked.push_back({data_->items, flags, at});
        return menus_.choose ? menus_.choose(data_->items) : 0;
    }

private:
    bool IsPosition(int position) const {
        return position >= 0 && position < static_cast<int>(data_->items.size());
    }

    FakeMenus& menus_;
    std::shared_ptr<FakeMenuData> data_;
    bool owned_;
};

// A deep copy, as loading a menu resource gives a menu of its own each time.
std::shared_ptr<FakeMenuData> Copy(const FakeMenuData& data) {
    // Copying the items copies only the pointers to submenus. Each one is replaced by a copy of
    // its own, or the loaded menu would still edit the resource.
    auto copy = std::make_shared<FakeMenuData>(data);
    for (FakeMenuItem& item : copy->items) {
        if (item.sub) {
            item.sub = Copy(*item.sub);
        }
    }
    return copy;
}

}  // namespace

std::unique_ptr<IMenu> FakeMenus::LoadMenuResource(std::uint32_t id) {
    auto it = resources.find(id);
    if (it == resources.end()) {
        return nullptr;
    }
    ++loaded;
    return std::make_unique<FakeMenu>(*this, Copy(it->second), true);
}

std::unique_ptr<IMenu> FakeMenus::SystemMenu() {
    if (!hasSystemMenu) {
        return nullptr;
    }
    // Each call wraps the same data, so changes made through one system menu object show in the
    // next.
    return std::make_unique<FakeMenu>(*this, systemMenu, false);
}

}  // namespace platform
