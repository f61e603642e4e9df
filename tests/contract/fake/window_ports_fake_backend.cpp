/*
 * Runs the list view, global atom, window port and window contracts against fakes, all four
 * through one backend value. The rigs own their fakes as members and hand out references, so
 * whatever a test gets from a rig must not be used after the rig is gone. The window rig also
 * fills its menus on construction and passes on the messages its window has posted.
 */
#include "contract/window_ports_contract.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/menu_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/window_class_fake.h"
#include "platform/fake/window_fake.h"

namespace {

struct FakeListViewRig final : ListViewRig {
    platform::IListView& View() override { return view; }
    platform::FakeListView view;
};

struct FakeWindowPortsRig final : WindowPortsRig {
    platform::IWindowClasses& Classes() override { return classes; }
    platform::ITrayIcons& Tray() override { return tray; }
    platform::FakeWindowClasses classes;
    platform::FakeTrayIcons tray;
};

struct FakeWindowRig final : WindowRig {
    FakeWindowRig() {
        using namespace platform;
        // An ampersand marks the next letter as the access key, so "E&xit" shows as Exit with x as
        // its key.
        menus.resources[kTrayMenuResource].items = {MenuPopup(
            u"Tray",
            {MenuItem(kOpenCommand, u"&Open"), MenuSeparator(), MenuItem(kExitCommand, u"E&xit")})};
        // The items are assigned through `systemMenu`, so FakeMenus must already provide that menu
        // once it is constructed.
        menus.systemMenu->items = {MenuItem(0xF120, u"Restore"), MenuSeparator(),
                                   MenuItem(0xF060, u"Close")};
    }
    platform::IWindow& Window() override { return window; }
    platform::IMenus& Menus() override { return menus; }
    platform::ITimers& Timers() override { return timers; }
    // Hands each message over once: the list is copied, then cleared. After two posts the first
    // call returns two entries, and a second call straight after it returns none.
    std::vector<Posted> TakePosted() override {
        std::vector<Posted> taken;
        for (const auto& p : window.posted) {
            taken.push_back({p.message, p.wParam, p.lParam});
        }
        window.posted.clear();
        return taken;
    }

    platform::FakeWindow window;
    platform::FakeMenus menus;
    platform::FakeTimers timers;
};

// The factories are matched by position, so their order must follow the fields of
// WindowPortsBackend.
const WindowPortsBackend kFake{"Fake", [] { return std::make_unique<FakeListViewRig>(); },
                               [] { return std::make_unique<platform::FakeGlobalAtoms>(); },
                               [] { return std::make_unique<FakeWindowPortsRig>(); },
                               [] { return std::make_unique<FakeWindowRig>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, ListViewContract, ::testing::Values(kFake), WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, GlobalAtomsContract, ::testing::Values(kFake),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, WindowPortsContract, ::testing::Values(kFake),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, WindowContract, ::testing::Values(kFake), WindowPortsBackendName);
