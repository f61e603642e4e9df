// The main window on the system: the dialog procedure, the window class, the tray icon and its
// menu, the timer, driven from a second thread as the shell and the user would drive them. The
// resources of this test program stand in for a language module.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fw_identity.h"
#include "lang/ModuleTextLoader.h"
#include "launch/EventRoad.h"
#include "main/running_agent.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/win32/modules_win32.h"
#include "support/window_probe.h"

#include <dbt.h>
#include <shlobj.h>

using namespace platform;

namespace {

constexpr UINT kTrayIconId = 100;

class FlagStopSignal final : public IStopSignal {
public:
    bool IsStopSignalled() override { return set.exchange(false); }
    std::atomic<bool> set{false};
};

// Set on the window's thread once the main window has handled a WM_PAINT (its first paint hides
// it). A window that is merely not shown yet is hidden too, so the test must tell them apart.
std::atomic<bool> g_mainWindowPainted{false};

// The window's thread takes a WM_PAINT out of its queue only while the window is visible, and its
// dispatch then hides it.
LRESULT CALLBACK WatchPaint(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message->message == WM_PAINT &&
        probe::ClassName(message->hwnd) == FW_WIDE(FW_WINDOW_CLASS)) {
        g_mainWindowPainted = true;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs the main window modally on a thread of its own, as start-up runs it.
class RunningWindow {
public:
    RunningWindow() {
        g_mainWindowPainted = false;
        startTick_ = ::GetTickCount64();
        result_ = std::async(std::launch::async, [this] {
            threadId_ = ::GetCurrentThreadId();
            HHOOK hook = ::SetWindowsHookExW(WH_GETMESSAGE, WatchPaint, nullptr, threadId_);
            HINSTANCE self = ::GetModuleHandleW(nullptr);
            RunningAgent agent(self, modules_, registry_, texts_,
                               AgentContext{profile_, autorun_, stop_}, &messages_);
            dialogObject_ = &agent;
            const INT_PTR result = agent.RunModal();
            dialogObject_ = nullptr;
            // As the program's exit does; other tests of this program register the class too.
            UnregisterMainWindowClass(self);
            ::UnhookWindowsHookEx(hook);
            return result;
        });
        // Initialised once its icon is in place, running once its first paint hid it.
        probe::WaitFor([&] {
            HWND window = Window();
            return window != nullptr && probe::TrayIconExists(window, kTrayIconId) &&
                   g_mainWindowPainted && !::IsWindowVisible(window);
        });
    }
    ~RunningWindow() {
        if (result_.valid() &&
            result_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            stop_.set = true;
            result_.wait_for(std::chrono::seconds(10));
        }
    }

    HWND Window() const {
        return probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), ::GetCurrentProcessId());
    }
    DWORD ThreadId() const { return threadId_; }
    // The window takes no medium in the first seconds after its start (the clock that it
    // compares has whole seconds, so one more); a test of a medium waits them out.
    void WaitOutStartDebounce() const {
        const ULONGLONG quiet = (CEventRoad::kDebounceSeconds + 1) * 1000;
        const ULONGLONG elapsed = ::GetTickCount64() - startTick_;
        if (elapsed < quiet) {
            ::Sleep(static_cast<DWORD>(quiet - elapsed));
        }
    }
    void Stop() { stop_.set = true; }
    // The modal run's result once it ended, or -2 while it still runs after the time.
    INT_PTR WaitForEnd(DWORD milliseconds) {
        if (result_.wait_for(std::chrono::milliseconds(milliseconds)) !=
            std::future_status::ready) {
            return -2;
        }
        return result_.get();
    }
    // Read only once the window has ended, or after a message sent to it came back.
    const FakeMessageBox& Messages() const { return messages_; }
    // Launcher entries, written before the window runs (the window's thread reads them).
    FakeRegistry& Registry() { return registry_; }

private:
    // The program's own file is the resource source: its resources stand in for a module.
    Win32Modules modules_;
    FakeRegistry registry_;
    FakeMessageBox messages_;
    CModuleTextLoader texts_{modules_, messages_};
    FlagStopSignal stop_;
    CAppProfile profile_{registry_, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    struct : IAutorunSetting {
        std::uint32_t GetAutorunSetting() override { return 1; }
        bool SetAutorunSetting(int) override { return true; }
    } autorun_;
    std::atomic<DWORD> threadId_{0};
    ULONGLONG startTick_ = 0;
    std::atomic<RunningAgent*> dialogObject_{nullptr};
    std::future<INT_PTR> result_;
};

std::wstring MenuText(HMENU menu, int position) {
    wchar_t text[128] = {};
    const int length = ::GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return std::wstring(text, length > 0 ? length : 0);
}

TEST(MainWindowWin32, RunsHiddenWithItsIconAndMenuGetsItsColumnsWhenShownAndEndsOnTheStopSignal) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(probe::ClassName(window), FW_WIDE(FW_WINDOW_CLASS));
    // Visible only until its first paint.
    EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_TRUE(probe::TrayIconExists(window, kTrayIconId));

    HMENU systemMenu = ::GetSystemMenu(window, FALSE);
    ASSERT_NE(systemMenu, nullptr);
    const int last = ::GetMenuItemCount(systemMenu) - 1;
    EXPECT_EQ(::GetMenuItemID(systemMenu, last), 0x0010u);
    EXPECT_EQ(MenuText(systemMenu, last), L"&Info \u00fcber Steckwart...");
    EXPECT_EQ(::GetMenuItemID(systemMenu, last - 1), 0u);  // the separator before it

    // The window's controls come with the first chooser ("bring to front" shows it empty): each
    // with the dialog's font, the template's default button the dialog's default.
    EXPECT_EQ(::GetWindow(window, GW_CHILD), nullptr);
    ::SendMessageW(window, WM_COMMAND, 32820, 0);
    EXPECT_TRUE(::IsWindowVisible(window));
    HWND list = ::GetDlgItem(window, 1000);
    ASSERT_NE(list, nullptr);
    const LRESULT font = ::SendMessageW(window, WM_GETFONT, 0, 0);
    EXPECT_NE(font, 0);
    std::vector<int> controls;
    for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        controls.push_back(::GetDlgCtrlID(child));
        EXPECT_EQ(::SendMessageW(child, WM_GETFONT, 0, 0), font) << ::GetDlgCtrlID(child);
    }
    EXPECT_EQ(controls, (std::vector<int>{1000, IDOK, 1007, IDCANCEL}));
    EXPECT_EQ(::SendMessageW(window, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    wchar_t title[64] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 64;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
    EXPECT_EQ(std::wstring(title), L"Datei / Ger\u00e4t");
    EXPECT_EQ(column.cx, 400);

    running.Stop();
    const INT_PTR result = running.WaitForEnd(15000);  // one poll interval, and the icon's removal
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(probe::TrayIconExists(window, kTrayIconId));
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(running.Messages().shown.empty());
}

TEST(MainWindowWin32, TrayMenuBringsTheWindowForwardEscapeHidesItAndExitEndsIt) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window); }));

    ::PostMessageW(window, 0x0401, kTrayIconId, WM_RBUTTONDOWN);
    HWND popup = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] { return (popup = probe::OpenPopupMenu(::GetCurrentProcessId())) != nullptr; }));
    HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(::GetMenuItemCount(menu), 5);
    EXPECT_EQ(MenuText(menu, 0), L"Inf&o \u00fcber...");
    EXPECT_EQ(MenuText(menu, 1), L"In den Vordergrund");
    EXPECT_EQ(MenuText(menu, 2), L"In den Hintergrund");
    EXPECT_EQ(MenuText(menu, 4), L"&Beenden");

    // Down, down, Enter: the second item.
    probe::PressKey(popup, VK_DOWN);
    probe::PressKey(popup, VK_DOWN);
    probe::PressKey(popup, VK_RETURN);
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }));

    probe::PressKey(probe::FocusOf(running.ThreadId()), VK_ESCAPE);
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window); }));
    EXPECT_TRUE(probe::TrayIconExists(window, kTrayIconId));  // hidden, still running

    ::PostMessageW(window, 0x0401, kTrayIconId, WM_LBUTTONDOWN);
    ASSERT_TRUE(probe::WaitFor(
        [&] { return (popup = probe::OpenPopupMenu(::GetCurrentProcessId())) != nullptr; }));
    ::PostMessageW(popup, WM_CHAR, L'b', 1);  // "&Beenden"
    EXPECT_EQ(running.WaitForEnd(15000), IDCANCEL);
    EXPECT_FALSE(probe::TrayIconExists(window, kTrayIconId));
}

TEST(MainWindowWin32, ADoubleClickOnTheIconShowsTheWindow) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window); }));
    ::PostMessageW(window, 0x0401, kTrayIconId, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }));
    // Closing the visible window only hides it.
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window); }));
    EXPECT_EQ(running.WaitForEnd(300), -2);
}

TEST(MainWindowWin32, TheIconComesBackWhenTheTaskBarIsCreatedAgain) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::TrayIconExists(window, kTrayIconId); }));
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = window;
    data.uID = kTrayIconId;
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &data));  // as a restarted shell forgets it
    ::PostMessageW(window, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(probe::WaitFor([&] { return probe::TrayIconExists(window, kTrayIconId); }));
}

// A window of another application in this process: it keeps the commands posted to it.
class TargetWindow {
public:
    explicit TargetWindow(const wchar_t* className) : className_(className) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        ::RegisterClassW(&windowClass);
        window_ = ::CreateWindowW(className, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    ~TargetWindow() {
        ::DestroyWindow(window_);
        ::UnregisterClassW(className_, ::GetModuleHandleW(nullptr));
    }
    // The text of a command posted to this window, waited for; empty when none came.
    std::wstring WaitForCommand(DWORD milliseconds = 5000) {
        std::wstring command;
        probe::WaitFor(
            [&] {
                MSG message;
                while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
                    if (message.message == 0x0401) {
                        wchar_t name[256] = {};
                        const UINT length =
                            ::GlobalGetAtomNameW(static_cast<ATOM>(message.lParam), name, 256);
                        command.assign(name, length);
                        ::GlobalDeleteAtom(static_cast<ATOM>(message.lParam));
                    }
                }
                return !command.empty();
            },
            milliseconds);
        return command;
    }

private:
    const wchar_t* className_;
    HWND window_ = nullptr;
};

// A device-interface arrival as the system sends it to every registered window.
void SendDeviceArrival(HWND window, const std::wstring& path) {
    std::vector<BYTE> record(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                             (path.size() + 1) * sizeof(wchar_t));
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
    header->dbcc_size = static_cast<DWORD>(record.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(header->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    ::SendMessageW(window, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                   reinterpret_cast<LPARAM>(record.data()));
}

std::wstring RowText(HWND list, int row) {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = text;
    item.cchTextMax = 260;
    ::SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

TEST(MainWindowWin32, TheChosenRowIsDrawnHighlightedAndItsCandidateIsLaunchedOnOk) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    for (const std::u16string key : {u"FwTestTargetA", u"FwTestTargetB"}) {
        const std::u16string path = FW_U16(FW_REGISTRY_ROOT "\\") + key;
        running.Registry().PutString(kCurrentUser, path, u"Name", key);
        running.Registry().PutString(kCurrentUser, path, u"Prog", u"C:\\nowhere\\x.exe");
        running.Registry().PutString(kCurrentUser, path, u"Devs", u"<1>200;");
    }
    TargetWindow targetA(L"FwTestTargetA");
    TargetWindow targetB(L"FwTestTargetB");

    // Two entries claim the device: the window shows both and waits for the user.
    SendDeviceArrival(window, L"\\\\?\\USB#VID_7C4E&PID_00C8#9#{x}");
    // The match runs on the worker; its result comes back a moment later, with the list.
    HWND list = nullptr;
    ASSERT_TRUE(probe::WaitFor([&] {
        list = ::GetDlgItem(window, 1000);
        return list != nullptr && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 2;
    }));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }));

    LVITEMW state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    ASSERT_TRUE(::SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state)));
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

    // The selected row is filled with the highlight colour (the list keeps its selection visible).
    RECT bounds{};
    bounds.left = LVIR_BOUNDS;
    ASSERT_TRUE(::SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&bounds)));
    // Near the end of the first column, past the row's text.
    POINT inside{bounds.left + 190, (bounds.top + bounds.bottom) / 2};
    ::ClientToScreen(list, &inside);
    EXPECT_TRUE(probe::WaitFor([&] {
        HDC screen = ::GetDC(nullptr);
        const COLORREF pixel = ::GetPixel(screen, inside.x, inside.y);
        ::ReleaseDC(nullptr, screen);
        return pixel == ::GetSysColor(COLOR_HIGHLIGHT);
    })) << "row 1 is not highlighted";

    // The row drawn selected is the one that OK launches.
    const std::wstring chosen = RowText(list, 1);
    ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    TargetWindow& target = chosen == L"FwTestTargetA" ? targetA : targetB;
    EXPECT_EQ(target.WaitForCommand(), L"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#9#{X}\")]");

    // Without a selected row, OK asks the user to select one and launches nothing.
    state.state = 0;
    ASSERT_TRUE(::SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state)));
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::SendMessageW(window, WM_COMMAND, IDOK, 0);
    // The box opens from a step of its own; each sent message lets the window's thread go on.
    ASSERT_TRUE(probe::WaitFor([&] {
        ::SendMessageW(window, WM_NULL, 0, 0);
        return !running.Messages().shown.empty();
    }));
    EXPECT_EQ(running.Messages().shown.back().text, u"Bitte zuerst eine Anwendung ausw\u00e4hlen.");
    EXPECT_TRUE(targetA.WaitForCommand(300).empty());
    EXPECT_TRUE(targetB.WaitForCommand(300).empty());
}

// A folder of the test that plays a medium's root: one file that an entry claims.
class MediumFolder {
public:
    MediumFolder() {
        wchar_t temp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"fw-shell-medium\\";
        ::CreateDirectoryW(path_.c_str(), nullptr);
        file_ = path_ + L"medium.fwt";
        platform::win32::ScopedKernelHandle created(::CreateFileW(file_.c_str(), GENERIC_WRITE, 0,
                                                                  nullptr, CREATE_ALWAYS,
                                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    ~MediumFolder() {
        ::DeleteFileW(file_.c_str());
        ::RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& Path() const { return path_; }
    const std::wstring& File() const { return file_; }

private:
    std::wstring path_;
    std::wstring file_;
};

TEST(MainWindowWin32,
     MessagesWithAddressesFromElsewhereAreRefusedAndTheShellsOwnNotificationIsSeen) {
    RunningWindow running;
    const HWND window = running.Window();
    ASSERT_NE(window, nullptr);
    const std::u16string entry = FW_U16(FW_REGISTRY_ROOT "\\FwShellTarget");
    running.Registry().PutString(kCurrentUser, entry, u"Name", u"Shell target");
    running.Registry().PutString(kCurrentUser, entry, u"Prog", u"C:\\nowhere\\x.exe");
    running.Registry().PutString(kCurrentUser, entry, u"Files", u"<1>*.fwt;");
    TargetWindow target(L"FwShellTarget");
    const HWND list = ::GetDlgItem(window, 1000);
    RECT before{};
    ::GetWindowRect(window, &before);

    // Real records in this process, so that a window that acted on them would show it: a
    // double-click on the list (OK without a selected row asks the user to select one) and
    // bounds that a DPI change would move the window to.
    NMHDR doubleClick{list, 1000, static_cast<UINT>(NM_DBLCLK)};
    RECT elsewhere{before.left + 37, before.top + 23, before.left + 437, before.top + 323};
    const auto notify = reinterpret_cast<LPARAM>(&doubleClick);
    const auto bounds = reinterpret_cast<LPARAM>(&elsewhere);
    // From this thread, which is not the window's: sent and posted.
    ::SendMessageW(window, WM_NOTIFY, 1000, notify);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), bounds);
    ASSERT_TRUE(::PostMessageW(window, WM_NOTIFY, 1000, notify));
    ASSERT_TRUE(::PostMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), bounds));
    // The shell's message of the old form, as any program can post it: no lock, no medium.
    ASSERT_TRUE(::PostMessageW(window, 0x0458, 1, SHCNE_MEDIAINSERTED));
    // Posted messages are taken in order: once this one has shown the window, the others have
    // been handled, or refused.
    ASSERT_TRUE(::PostMessageW(window, WM_COMMAND, 32820, 0));
    ASSERT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }));
    ::SendMessageW(window, WM_NULL, 0, 0);
    EXPECT_TRUE(running.Messages().shown.empty()) << "a forged double-click was acted on";
    RECT after{};
    ::GetWindowRect(window, &after);
    EXPECT_TRUE(::EqualRect(&before, &after)) << "a forged DPI change moved the window";
    EXPECT_TRUE(target.WaitForCommand(300).empty());

    // The shell's own notification of an inserted medium, in its new delivery form: the shell of
    // this process delivers it (Wine's shell delivers no notification to another process).
    MediumFolder medium;
    running.WaitOutStartDebounce();
    ::SHChangeNotify(SHCNE_MEDIAINSERTED, SHCNF_PATHW | SHCNF_FLUSH, medium.Path().c_str(),
                     nullptr);
    EXPECT_EQ(target.WaitForCommand(), L"[open(\"" + medium.File() + L"\")]");
}

}  // namespace
