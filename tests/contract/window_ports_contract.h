#pragma once
// Contracts of the main window's ports that the window's logic relies on: the list view (rows,
// columns, states, rectangles), the global atom table, window classes and the notification
// area. Each runs against the fake natively and against the system under Wine.
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atoms.h"
#include "platform/list_view.h"
#include "platform/menu.h"
#include "platform/timer.h"
#include "platform/tray.h"
#include "platform/window.h"
#include "platform/window_class.h"

// Menu resource 203 of the backend: one popup "Tray" holding kOpenCommand, a separator and
// kExitCommand, as the tray menu of a language module is built.
inline constexpr std::uint32_t kTrayMenuResource = 203;
inline constexpr std::uint32_t kOpenCommand = 32771;
inline constexpr std::uint32_t kExitCommand = 32772;

// A hidden top-level window with a system menu, its menus and its timers.
struct WindowRig {
    struct Posted {
        std::uint32_t message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        friend bool operator==(const Posted&, const Posted&) = default;
    };
    virtual ~WindowRig() = default;
    virtual platform::IWindow& Window() = 0;
    virtual platform::IMenus& Menus() = 0;
    virtual platform::ITimers& Timers() = 0;
    // The messages posted to the window so far, oldest first; taking them empties the queue.
    virtual std::vector<Posted> TakePosted() = 0;
};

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
    std::function<std::unique_ptr<WindowRig>()> makeWindow;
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

class WindowContract : public ::testing::TestWithParam<WindowPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeWindow();
        ASSERT_NE(rig, nullptr);
    }
    std::unique_ptr<WindowRig> rig;
};

class WindowPortsContract : public ::testing::TestWithParam<WindowPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeWindowPorts();
        ASSERT_NE(rig, nullptr);
    }
    std::unique_ptr<WindowPortsRig> rig;
};
