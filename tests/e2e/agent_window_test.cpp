// The running agent from outside: its hidden main window, its notification-area icon and menu,
// the stop signal, and a second start while it runs. The shell's part is played by posting the
// icon's callback message to the window, as the notification area does on a click.
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "support/neighbour_icon.h"
#include "support/product_settings.h"
#include "support/window_probe.h"

namespace {

constexpr UINT kTrayIconId = 100;
constexpr UINT kTrayCallback = WM_USER + 1;

void Screenshot(HWND window, const wchar_t* name) {
    EXPECT_TRUE(e2e::SaveWindowScreenshot(window, name)) << "screenshot";
}

// The newest icon of Wine's notification area, in screen coordinates. Wine's desktop shell draws
// the icons into its task bar as squares as high as the bar, from the right end in the order
// they came, so the newest one is the leftmost square that is not empty. Null without a task
// bar (bare windows).
std::optional<RECT> NewestIconInWineTaskBar() {
    HWND bar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (bar == nullptr || !::IsWindowVisible(bar) ||
        ::FindWindowExW(bar, nullptr, L"Button", nullptr) == nullptr) {  // the Start button
        return std::nullopt;
    }
    RECT area{};
    ::GetWindowRect(bar, &area);
    const int width = area.right - area.left;
    const int side = area.bottom - area.top;
    if (width <= 0 || side <= 0) {
        return std::nullopt;
    }
    // The bar's pixels, top-down, one 32-bit value each.
    std::vector<DWORD> pixels(static_cast<std::size_t>(width) * side);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, side, screen, area.left, area.top, SRCCOPY);
        ::SelectObject(memory, old);
        ::GdiFlush();
        std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) {
        return std::nullopt;
    }
    // The rightmost column is the margin of the first square: the bar's own colour.
    const DWORD background = pixels[static_cast<std::size_t>(side / 2) * width + width - 1];
    auto occupied = [&](int square) {
        for (int y = 0; y < side; ++y) {
            for (int x = width - (square + 1) * side; x < width - square * side; ++x) {
                if (pixels[static_cast<std::size_t>(y) * width + x] != background) {
                    return true;
                }
            }
        }
        return false;
    };
    int newest = -1;
    while ((newest + 2) * side <= width && occupied(newest + 1)) {
        ++newest;
    }
    if (newest < 0) {
        return std::nullopt;
    }
    return RECT{area.right - (newest + 1) * side, area.top, area.right - newest * side,
                area.bottom};
}

// Where the icon sits in the notification area: as the shell says where it can, else the newest
// icon of Wine's task bar (the agent's icon is the newest one in these tests).
std::optional<RECT> TrayIconRect(HWND owner, UINT id) {
    NOTIFYICONIDENTIFIER icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = owner;
    icon.uID = id;
    RECT rect{};
    if (SUCCEEDED(::Shell_NotifyIconGetRect(&icon, &rect))) {
        return rect;
    }
    return NewestIconInWineTaskBar();
}

// Each test starts as a new user would: no settings of the product, so the German module is the
// selection. The user's settings are put back afterwards.
class AgentWindow : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2EAgentWindowBackup"};

    void SetUp() override { ASSERT_TRUE(neighbour_.Added()); }
    void TearDown() override {
        agent_.reset();  // a process still running is ended
    }

    // Starts the agent with "manuell" and waits until it runs: its window initialised (the icon
    // is in place), shown by the dialog's start and hidden again by its first paint.
    void StartAgent() {
        agent_ = std::make_unique<e2e::AgentProcess>(L"manuell");
        ASSERT_TRUE(agent_->Started());
        // The window is visible only between the dialog's start and its first paint, so it is
        // watched without pause. A loaded machine may still let that moment pass unseen; the
        // rule itself is checked in-process, so here only the window's coming is required.
        bool seenVisible = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::optional<std::chrono::steady_clock::time_point> hiddenWithIconSince;
        while (!seenVisible && std::chrono::steady_clock::now() < end && !agent_->WaitForExit(0)) {
            window_ = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_->Id());
            seenVisible = window_ != nullptr && ::IsWindowVisible(window_);
            if (window_ == nullptr || seenVisible || !IsInitialised()) {
                continue;
            }
            // Initialised and hidden: before its showing, or after a first paint that was missed.
            const auto now = std::chrono::steady_clock::now();
            if (!hiddenWithIconSince) {
                hiddenWithIconSince = now;
            } else if (now - *hiddenWithIconSince > std::chrono::seconds(3)) {
                break;
            }
        }
        ASSERT_NE(window_, nullptr) << "the agent's window did not come up";
        ASSERT_EQ(e2e::FindMessageBox(agent_->Id()), nullptr) << "the agent shows an error box";
        RecordProperty("WindowSeenBeforeFirstPaint", seenVisible ? 1 : 0);
        ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }))
            << "the first paint did not hide the window";
        EXPECT_TRUE(probe::TrayIconExists(window_, kTrayIconId));
        threadId_ = ::GetWindowThreadProcessId(window_, nullptr);
        // A sent message comes back once the agent's thread is free again: as a bare X window
        // without a window manager, hiding a window keeps it busy for about two seconds.
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored));
    }

    // The window's initialisation has run: its tray icon is in place.
    bool IsInitialised() const { return probe::TrayIconExists(window_, kTrayIconId); }

    // Opens the icon's menu as the user does: a click on the icon in the notification area, which
    // the shell passes on to the agent. Where the icon's place is unknown (bare windows have no
    // task bar), the test plays the shell and posts the click to the agent's window.
    HWND OpenTrayMenu(bool rightButton) {
        if (std::optional<RECT> icon = TrayIconRect(window_, kTrayIconId)) {
            iconClicked_ = true;
            const POINT centre{(icon->left + icon->right) / 2, (icon->top + icon->bottom) / 2};
            probe::ClickOnScreen(centre, rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN,
                                 rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
        } else {
            ::PostMessageW(window_, kTrayCallback, kTrayIconId,
                           rightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
        }
        HWND menu = nullptr;
        probe::WaitFor([&] { return (menu = probe::OpenPopupMenu(agent_->Id())) != nullptr; });
        return menu;
    }

    std::unique_ptr<e2e::AgentProcess> agent_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    bool iconClicked_ = false;  // the menu came from a real click on the icon

private:
    probe::NeighbourIcon neighbour_;
};

TEST_F(AgentWindow, RunsHiddenWithItsIconAndASecondStartLeavesItAlone) {
    StartAgent();
    EXPECT_EQ(probe::ClassName(window_), FW_WIDE(FW_WINDOW_CLASS));

    EXPECT_EQ(e2e::RunAgent(L"manuell", 20000), 0u) << "the second copy ends at once";
    EXPECT_FALSE(agent_->WaitForExit(0));
    EXPECT_EQ(probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_->Id()), window_);
    EXPECT_TRUE(probe::TrayIconExists(window_, kTrayIconId));
    EXPECT_FALSE(::IsWindowVisible(window_));
}

TEST_F(AgentWindow, KillEndsTheRunningAgentAndTakesItsIconAway) {
    StartAgent();
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    // The signal is set when the kill process has ended; the agent looks every 1.5 seconds.
    const auto signalled = std::chrono::steady_clock::now();
    ASSERT_TRUE(agent_->WaitForExit(10000));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - signalled);
    EXPECT_EQ(agent_->ExitCode(), 0u);
    EXPECT_FALSE(probe::TrayIconExists(window_, kTrayIconId)) << "the icon was left behind";
    // The poll interval itself is checked natively against the fake clock; here the time is only
    // recorded (about 1.4 s on an idle machine), since a loaded machine may stretch it.
    RecordProperty("KillToExitMilliseconds", static_cast<int>(took.count()));
}

TEST_F(AgentWindow, TrayMenuBringsTheWindowForwardEscapeHidesItAndExitEndsTheAgent) {
    StartAgent();

    HWND menu = OpenTrayMenu(true);
    ASSERT_NE(menu, nullptr) << "no menu opened";
    RecordProperty("MenuOpenedByAClickOnTheIcon", iconClicked_ ? 1 : 0);
    // The picture shows the menu with the notification area below it; the pointer goes aside
    // first, so that no tooltip covers the icon.
    RECT picture{};
    ::GetWindowRect(menu, &picture);
    if (HWND bar = ::FindWindowW(L"Shell_TrayWnd", nullptr); bar && iconClicked_) {
        RECT area{};
        ::GetWindowRect(bar, &area);
        ::SetCursorPos(picture.left - 60, picture.top);
        ::Sleep(300);
        picture = RECT{picture.left - 16, picture.top - 16, area.right, area.bottom};
    }
    EXPECT_TRUE(e2e::SaveScreenshot(picture, L"tray_menu.bmp")) << "screenshot";
    // Down, down, Enter: the second item, "In den Vordergrund".
    probe::PressKey(menu, VK_DOWN);
    probe::PressKey(menu, VK_DOWN);
    probe::PressKey(menu, VK_RETURN);
    ASSERT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }))
        << "the window did not come forward";
    ::Sleep(300);  // let it paint before the picture is taken
    Screenshot(window_, L"main_window.bmp");

    probe::PressKey(probe::FocusOf(threadId_), VK_ESCAPE);
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }))
        << "Escape did not hide the window";
    EXPECT_FALSE(agent_->WaitForExit(0)) << "Escape only hides";
    EXPECT_TRUE(probe::TrayIconExists(window_, kTrayIconId));

    menu = OpenTrayMenu(false);
    ASSERT_NE(menu, nullptr);
    probe::PressKey(menu, VK_UP);  // from nothing selected, up selects the last item: "&Beenden"
    probe::PressKey(menu, VK_RETURN);
    ASSERT_TRUE(agent_->WaitForExit(10000)) << "the exit command did not end the agent";
    EXPECT_EQ(agent_->ExitCode(), 0u);
    EXPECT_FALSE(probe::TrayIconExists(window_, kTrayIconId));
}

// The notification area's keyboard selection, as the shell reports it to an icon of version 4
// (Wine's notification area has no keyboard selection of its own, so the test plays the shell):
// Space or Enter, and Shift+F10 or the menu key, open the menu at the icon.
TEST_F(AgentWindow, TheKeyboardsSelectionOfTheIconOpensItsMenu) {
    StartAgent();
    const POINT anchor{600, 400};
    const WPARAM at = MAKEWPARAM(anchor.x, anchor.y);
    ::PostMessageW(window_, kTrayCallback, at, MAKELPARAM(NIN_KEYSELECT, kTrayIconId));
    HWND menu = nullptr;
    ASSERT_TRUE(probe::WaitFor([&] {
        return (menu = probe::OpenPopupMenu(agent_->Id())) != nullptr;
    })) << "Space on the icon opened no menu";
    RECT shown{};
    ::GetWindowRect(menu, &shown);
    EXPECT_NEAR(shown.right, anchor.x, 2) << "the menu stands left of the icon";
    EXPECT_LE(shown.top, anchor.y);
    EXPECT_GE(shown.bottom, anchor.y);
    probe::PressKey(menu, VK_ESCAPE);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::OpenPopupMenu(agent_->Id()) == nullptr; }));

    ::PostMessageW(window_, kTrayCallback, at, MAKELPARAM(WM_CONTEXTMENU, kTrayIconId));
    ASSERT_TRUE(probe::WaitFor([&] {
        return (menu = probe::OpenPopupMenu(agent_->Id())) != nullptr;
    })) << "the menu key on the icon opened no menu";
    probe::PressKey(menu, VK_DOWN);
    probe::PressKey(menu, VK_DOWN);
    probe::PressKey(menu, VK_RETURN);
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }))
        << "the window did not come forward";
}

// Restart Manager asks a program to close (a setup that replaces its files) with the messages
// of the end of a logon, marked ENDSESSION_CLOSEAPP: the agent ends as its Exit would.
TEST_F(AgentWindow, RestartManagersRequestToCloseEndsTheAgentAsTheEndOfTheLogonDoes) {
    StartAgent();
    DWORD_PTR answer = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP,
                                      SMTO_NORMAL, 10000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE)) << "the agent lets itself be closed";
    EXPECT_FALSE(agent_->WaitForExit(0)) << "asking alone ends nothing";
    ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP,
                                      SMTO_NORMAL, 10000, &answer));
    ASSERT_TRUE(agent_->WaitForExit(10000)) << "the agent did not end";
    EXPECT_EQ(agent_->ExitCode(), 0u);
    EXPECT_FALSE(probe::TrayIconExists(window_, kTrayIconId)) << "the icon was left behind";
}

TEST_F(AgentWindow, KillEndsTheAgentWhileItsMenuIsOpen) {
    StartAgent();
    HWND menu = OpenTrayMenu(WM_RBUTTONDOWN);
    ASSERT_NE(menu, nullptr) << "no menu opened";
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    ASSERT_TRUE(agent_->WaitForExit(10000)) << "the open menu held the agent's end back";
    EXPECT_EQ(agent_->ExitCode(), 0u);
}

TEST(AgentOwnResources, TheProgramCarriesTheTrayIconAndGermanCopiesOfMenuAndText) {
    HMODULE self = ::LoadLibraryExW(e2e::AgentPath().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(self, nullptr);
    HICON icon =
        static_cast<HICON>(::LoadImageW(self, MAKEINTRESOURCEW(100), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(icon, nullptr);
    if (icon) {
        ::DestroyIcon(icon);
    }
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(self, 201, reinterpret_cast<wchar_t*>(&text), 0);
    EXPECT_EQ(std::wstring(text, length > 0 ? length : 0), L"&Info \u00fcber Steckwart...");
    HMENU menu = ::LoadMenuW(self, MAKEINTRESOURCEW(203));
    ASSERT_NE(menu, nullptr);
    HMENU popup = ::GetSubMenu(menu, 0);
    ASSERT_NE(popup, nullptr);
    const wchar_t* expected[] = {L"Inf&o \u00fcber...", L"In den Vordergrund",
                                 L"In den Hintergrund", L"", L"&Beenden"};
    const UINT commands[] = {57664, 32820, 32771, 0, 32870};
    ASSERT_EQ(::GetMenuItemCount(popup), 5);
    for (int i = 0; i < 5; ++i) {
        wchar_t item[64] = {};
        ::GetMenuStringW(popup, i, item, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(item), expected[i]) << i;
        EXPECT_EQ(::GetMenuItemID(popup, i), commands[i]) << i;
    }
    ::DestroyMenu(menu);
    ::FreeLibrary(self);
}

}  // namespace
