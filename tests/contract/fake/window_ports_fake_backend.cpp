#include "contract/window_ports_contract.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/window_class_fake.h"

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

const WindowPortsBackend kFake{"Fake", [] { return std::make_unique<FakeListViewRig>(); },
                               [] { return std::make_unique<platform::FakeGlobalAtoms>(); },
                               [] { return std::make_unique<FakeWindowPortsRig>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, ListViewContract, ::testing::Values(kFake), WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, GlobalAtomsContract, ::testing::Values(kFake),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, WindowPortsContract, ::testing::Values(kFake),
                         WindowPortsBackendName);
