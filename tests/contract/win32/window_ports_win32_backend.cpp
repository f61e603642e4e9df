/*
 * Runs the list view, global atom, window port and window contracts against the real Win32
 * adapters. Each rig creates a real window, keeps it in a ScopedWindow and attaches its handle to
 * the adapter under test, so the window must exist before the adapter is used. The order of the
 * members matters as well, since adapters are built from one another and have to go before the
 * windows they work on. One backend value carries the factories for all four suites.
 */
#include "contract/window_ports_contract.h"
#include "platform/win32/atoms_win32.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/menu_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/timer_win32.h"
#include "platform/win32/tray_win32.h"
#include "platform/win32/window_class_win32.h"
#include "platform/win32/window_win32.h"

#include <commctrl.h>

namespace {

using platform::win32::ScopedWindow;

// A hidden parent with the list view in it, styled as the main window's template styles it.
struct Win32ListViewRig final : ListViewRig {
    Win32ListViewRig() {
        // The list view's window class comes from the common controls library; it has to be loaded
        // before a WC_LISTVIEWW window can be created.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&controls);
        parent.Reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr,
                                       nullptr, nullptr, nullptr));
        // LVS_REPORT gives the view its columns, and LVS_SINGLESEL makes selecting one row take
        // the selection from another.
        list.Reset(::CreateWindowExW(0, WC_LISTVIEWW, L"",
                                     WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL |
                                         LVS_SHOWSELALWAYS | LVS_OWNERDRAWFIXED,
                                     0, 0, 400, 300, parent.Get(), nullptr, nullptr, nullptr));
        view.Attach(list.Get());
    }
    platform::IListView& View() override { return view; }

    // Members go in reverse order, so the list is destroyed before its parent. The other way
    // round, the parent would take its child along and leave list with a dead handle.
    ScopedWindow parent;
    ScopedWindow list;
    platform::Win32ListView view;
};

// A message-only window owns the icons; classes belong to this program.
struct Win32WindowPortsRig final : WindowPortsRig {
    Win32WindowPortsRig() : classes(::GetModuleHandleW(nullptr), ::GetModuleHandleW(nullptr)) {
        // HWND_MESSAGE makes a window that is never shown and gets no broadcasts, but can still be
        // named as the owner of an icon.
        owner.Reset(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr));
        window.Attach(owner.Get());
    }
    // Clears away icon 100 if a test stopped between adding and deleting it. The destructor body
    // runs before the members go, so the owner window still exists at this point.
    ~Win32WindowPortsRig() override { tray.Delete(100); }
    platform::IWindowClasses& Classes() override { return classes; }
    platform::ITrayIcons& Tray() override { return tray; }

    ScopedWindow owner;
    platform::Win32Window window{::GetModuleHandleW(nullptr)};
    // tray is built from window, so window must stay declared above it.
    platform::Win32TrayIcons tray{window, ::GetModuleHandleW(nullptr)};
    platform::Win32WindowClasses classes;
};

// A hidden top-level window with a system menu; the menu resource is this program's own
// (window_ports_win32_backend.rc).
struct Win32WindowRig final : WindowRig {
    Win32WindowRig() {
        handle.Reset(::CreateWindowExW(0, L"STATIC", L"Flinkwerk contract",
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, nullptr,
                                       nullptr, nullptr, nullptr));
        window.Attach(handle.Get());
    }
    platform::IWindow& Window() override { return window; }
    platform::IMenus& Menus() override { return menus; }
    platform::ITimers& Timers() override { return timers; }
    std::vector<Posted> TakePosted() override {
        std::vector<Posted> taken;
        MSG message{};
        // The zero bounds let every message number through, while the handle limits the loop to
        // this window's messages.
        while (::PeekMessageW(&message, handle.Get(), 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER || message.message == WM_PAINT) {
                continue;  // the system's own, not posted by the test
            }
            // The fields follow the order of Posted: message, wParam, lParam.
            taken.push_back({message.message, message.wParam, message.lParam});
        }
        return taken;
    }

    ScopedWindow handle;
    platform::Win32Window window{::GetModuleHandleW(nullptr)};
    // menus and timers are both built from window, which therefore has to be declared before them.
    platform::Win32Menus menus{window, ::GetModuleHandleW(nullptr)};
    platform::Win32Timers timers{window};
};

// The factories stand in the field order of WindowPortsBackend: list view, atoms, window ports,
// window.
const WindowPortsBackend kWin32{"Win32", [] { return std::make_unique<Win32ListViewRig>(); },
                                [] { return std::make_unique<platform::Win32GlobalAtoms>(); },
                                [] { return std::make_unique<Win32WindowPortsRig>(); },
                                [] { return std::make_unique<Win32WindowRig>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, ListViewContract, ::testing::Values(kWin32),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Win32, GlobalAtomsContract, ::testing::Values(kWin32),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Win32, WindowPortsContract, ::testing::Values(kWin32),
                         WindowPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Win32, WindowContract, ::testing::Values(kWin32), WindowPortsBackendName);
