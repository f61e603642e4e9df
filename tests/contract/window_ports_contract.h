#pragma once
// Contracts of the main window's ports that the window's logic relies on: the list view (rows,
// columns, states, rectangles), the global atom table, window classes and the notification
// area. Each runs against the fake natively and against the system under Wine.
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/atoms.h"
#include "platform/list_view.h"
#include "platform/tray.h"
#include "platform/window_class.h"

// A report-style list view, single selection, owner-drawn rows, no columns and no rows yet.
struct ListViewRig {
    virtual ~ListViewRig() = default;
    virtual platform::IListView& View() = 0;
};

// Window classes of one module, and a notification area with one window that owns icons.
struct WindowPortsRig {
    virtual ~WindowPortsRig() = default;
    virtual platform::IWindowClasses& Classes() = 0;
    virtual platform::ITrayIcons& Tray() = 0;
};

struct WindowPortsBackend {
    const char* name;
    std::function<std::unique_ptr<ListViewRig>()> makeListView;
    std::function<std::unique_ptr<platform::IGlobalAtoms>()> makeAtoms;
    std::function<std::unique_ptr<WindowPortsRig>()> makeWindowPorts;
};

inline void PrintTo(const WindowPortsBackend& backend, std::ostream* os) {
    *os << backend.name;
}

inline std::string WindowPortsBackendName(
    const ::testing::TestParamInfo<WindowPortsBackend>& info) {
    return info.param.name;
}

class ListViewContract : public ::testing::TestWithParam<WindowPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeListView();
        ASSERT_NE(rig, nullptr);
    }
    platform::IListView& View() { return rig->View(); }

    std::unique_ptr<ListViewRig> rig;
};

class GlobalAtomsContract : public ::testing::TestWithParam<WindowPortsBackend> {
protected:
    void SetUp() override { atoms = GetParam().makeAtoms(); }
    std::unique_ptr<platform::IGlobalAtoms> atoms;
};

class WindowPortsContract : public ::testing::TestWithParam<WindowPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeWindowPorts();
        ASSERT_NE(rig, nullptr);
    }
    std::unique_ptr<WindowPortsRig> rig;
};
