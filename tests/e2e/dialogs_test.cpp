// The properties dialog and the about box of the running agent, opened from outside through the
// main window's commands, read through their controls and driven with real mouse clicks.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/scoped_handle.h"
#include "support/accessible_probe.h"
#include "support/neighbour_icon.h"
#include "support/policy_value.h"
#include "support/product_settings.h"
#include "support/window_probe.h"

#include <sddl.h>

using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kProductKey[] = FW_WIDE(FW_REGISTRY_ROOT);
constexpr wchar_t kProfileKey[] = FW_WIDE(FW_PROFILE_ROOT);
constexpr UINT kTrayIconId = 100;

void PutString(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text.c_str(),
                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void PutDword(const std::wstring& key, const wchar_t* name, DWORD value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &value, sizeof value);
}

std::optional<DWORD> GetDword(const std::wstring& key, const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::wstring GetString(const std::wstring& key, const wchar_t* name) {
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS) {
        return L"(missing)";
    }
    return text;
}

std::wstring Entry(const wchar_t* key) {
    return std::wstring(kProductKey) + L"\\" + key;
}

std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[512] = {};
    ::GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

std::vector<std::wstring> ListLines(HWND list) {
    std::vector<std::wstring> lines;
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.emplace_back(text);
    }
    return lines;
}

std::vector<LRESULT> ListChecks(HWND list) {
    std::vector<LRESULT> checks;
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        checks.push_back(::SendMessageW(list, LB_GETITEMDATA, i, 0));
    }
    return checks;
}

// A real click of the left button at a point of a window's client area: the pointer moves there
// and the button goes down and up through the system's input queue.
void ClickAt(HWND window, POINT point) {
    ::ClientToScreen(window, &point);
    probe::ClickOnScreen(point, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// Two entries of the user's, one with files and devices; the user's settings are put back after
// each test.
class AgentDialogs : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2EDialogsBackup"};

    void SetUp() override {
        Install(L"PicView32", L"Picture Viewer", 1,
                L"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;", L"<1>298;<0>512;");
        Install(L"TextWnd", L"Note Taker", 0, L"<1>*.TXT;", L"");
    }
    void TearDown() override { agent_.reset(); }

    void Install(const wchar_t* key, const wchar_t* name, DWORD activ, const wchar_t* files,
                 const wchar_t* devs) {
        PutString(Entry(key), L"Name", name);
        PutString(Entry(key), L"Prog", L"C:\\windows\\notepad.exe");
        PutDword(Entry(key), L"Activ", activ);
        PutString(Entry(key), L"Files", files);
        PutString(Entry(key), L"Devs", devs);
    }

    void SelectLanguage(const std::wstring& code) {
        PutString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL",
                  L"prg517u_" + code + L".dll");
    }

    // Starts the agent and waits until its window is initialised and hidden again.
    void StartAgent() {
        agent_ = std::make_unique<e2e::AgentProcess>(L"manuell");
        ASSERT_TRUE(agent_->Started());
        ASSERT_TRUE(probe::WaitFor(
            [&] {
                window_ = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_->Id());
                return window_ != nullptr && probe::TrayIconExists(window_, kTrayIconId);
            },
            30000))
            << "the agent's window did not come up";
        ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored));
    }

    // The visible dialog of the agent that holds control `id`, waited for.
    HWND WaitForDialog(int id) {
        HWND found = nullptr;
        probe::WaitFor([&] {
            for (HWND dialog : probe::TopLevelWindows(L"#32770", agent_->Id())) {
                if (::IsWindowVisible(dialog) && ::GetDlgItem(dialog, id) != nullptr) {
                    found = dialog;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    HWND OpenProperties() {
        ::PostMessageW(window_, WM_COMMAND, 1007, 0);
        HWND dialog = WaitForDialog(1001);
        if (dialog != nullptr) {
            // Its first painting is done once a sent message comes back.
            DWORD_PTR ignored = 0;
            ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        }
        return dialog;
    }

    // The dialog takes mouse clicks once it is the active window. In Wine's desktop, a click
    // that comes while the dialog is still being shown and activated can be lost.
    static bool ReadyForClicks(HWND dialog) {
        return probe::WaitFor([&] {
            return ::IsWindowVisible(dialog) != FALSE && ::GetForegroundWindow() == dialog;
        });
    }

    // A list box holds the mouse from the press of the button to its release: it selects the
    // line at the press and tells its dialog at the release.
    static bool MouseCaptured(HWND window) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) &&
               info.hwndCapture != nullptr;
    }

    // Selects a line with a click on its text. Selecting is harmless to repeat, so the click is
    // repeated until it lands (a loaded X server may still be busy with the dialog). The line
    // counts as selected once the button is up again, when the dialog has heard of it.
    static bool SelectLineByClick(HWND list, int line) {
        RECT item{};
        ::SendMessageW(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item));
        for (int attempt = 0; attempt < 5; ++attempt) {
            ClickAt(list, POINT{item.left + 80, (item.top + item.bottom) / 2});
            if (probe::WaitFor(
                    [&] {
                        return ::SendMessageW(list, LB_GETCURSEL, 0, 0) == line &&
                               !MouseCaptured(list);
                    },
                    3000)) {
                return true;
            }
        }
        return false;
    }

    // The dialog has closed and the handler that closed it has run to its end (a closing
    // dialog hides before its OK handler stores the automatic start and the language).
    bool Gone(HWND dialog) {
        DWORD_PTR ignored = 0;
        return probe::WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }) &&
               ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored) != 0;
    }

    // The middle of the check box of a line, in the list's client coordinates.
    static POINT BoxOf(HWND list, int line) {
        RECT item{};
        ::SendMessageW(list, LB_GETITEMRECT, line, reinterpret_cast<LPARAM>(&item));
        const int height = item.bottom - item.top;
        // The box sits a margin from the left and is about as wide as the line is high.
        return POINT{item.left + height / 2, item.top + height / 2};
    }

    void Screenshot(HWND window, const std::wstring& name) {
        EXPECT_TRUE(e2e::SaveWindowScreenshot(window, name)) << name;
    }

    std::unique_ptr<e2e::AgentProcess> agent_;
    HWND window_ = nullptr;

private:
    probe::NeighbourIcon neighbour_;
};

TEST_F(AgentDialogs, PropertiesShowTheEntriesLanguagesAndAutostartAndOkStoresAClickedSwitch) {
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr) << "the properties dialog did not open";
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), window_) << "it runs over the main window";
    HWND entries = ::GetDlgItem(dialog, 1001);
    EXPECT_EQ(ListLines(entries), (std::vector<std::wstring>{L"Picture Viewer", L"Note Taker"}));
    EXPECT_EQ(ListChecks(entries), (std::vector<LRESULT>{1, 0}));
    EXPECT_EQ(::SendMessageW(entries, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 1002), LB_GETCOUNT, 0, 0), 0);
    HWND languages = ::GetDlgItem(dialog, 1557);
    EXPECT_EQ(::SendMessageW(languages, CB_GETCOUNT, 0, 0), 12);
    EXPECT_EQ(::SendMessageW(languages, CB_GETCURSEL, 0, 0), 0) << "German, the default";
    EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, 1008), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1010))) << "no choice to forget";

    // A click on the text of the first line selects it and shows its elements.
    ASSERT_TRUE(ReadyForClicks(dialog)) << "the dialog did not become the active window";
    ASSERT_TRUE(SelectLineByClick(entries, 0)) << "the click did not select the line";
    EXPECT_EQ(ListChecks(entries), (std::vector<LRESULT>{1, 0})) << "the text is not the box";
    EXPECT_EQ(ListLines(::GetDlgItem(dialog, 1002)),
              (std::vector<std::wstring>{L"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG",
                                         L"<0>SCAN????.RAW"}));
    EXPECT_EQ(ListLines(::GetDlgItem(dialog, 1003)),
              (std::vector<std::wstring>{L"<1>298", L"<0>512"}));

    // A click on the box of the first line switches the entry off. A click that a loaded X
    // server loses changes nothing, so it is given again until the box has changed; the one
    // that lands switches it once.
    for (int attempt = 0; attempt < 5 && ListChecks(entries)[0] != 0; ++attempt) {
        ClickAt(entries, BoxOf(entries, 0));
        probe::WaitFor([&] { return ListChecks(entries)[0] == 0 && !MouseCaptured(entries); },
                       3000);
    }
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(entries)[0] == 0; }))
        << "the click on the box did not switch the entry off";
    Screenshot(dialog, L"properties_clicked.bmp");

    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
    EXPECT_EQ(GetDword(Entry(L"PicView32"), L"Activ"), 0u);
    EXPECT_EQ(GetDword(Entry(L"TextWnd"), L"Activ"), 0u);
    EXPECT_EQ(GetString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"),
              L"prg517u_DEU.dll");
    EXPECT_EQ(GetDword(std::wstring(kProfileKey) + L"\\Settings", L"Autorun"), 1u);

    // The main window took the saved state over: a new dialog shows it.
    dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ListChecks(::GetDlgItem(dialog, 1001)), (std::vector<LRESULT>{0, 0}));
    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_TRUE(Gone(dialog));
}

TEST_F(AgentDialogs, CancelLeavesTheRegistryAsItWas) {
    StartAgent();
    const std::wstring files = GetString(Entry(L"PicView32"), L"Files");
    const std::wstring selection =
        GetString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL");
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    HWND entries = ::GetDlgItem(dialog, 1001);
    ASSERT_TRUE(ReadyForClicks(dialog)) << "the dialog did not become the active window";
    ClickAt(entries, BoxOf(entries, 0));
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(entries)[0] == 0; }));
    ::SendMessageW(::GetDlgItem(dialog, 1557), CB_SETCURSEL, 3, 0);
    ::SendMessageW(::GetDlgItem(dialog, 1008), BM_SETCHECK, BST_UNCHECKED, 0);
    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored));
    EXPECT_EQ(GetDword(Entry(L"PicView32"), L"Activ"), 1u);
    EXPECT_EQ(GetString(Entry(L"PicView32"), L"Files"), files);
    EXPECT_EQ(GetString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"), selection);
    EXPECT_NE(GetDword(std::wstring(kProfileKey) + L"\\Settings", L"Autorun"), 0u);
}

// A key of the user's whose values nobody may write while it lives (everything else stays
// allowed); its own security comes back afterwards.
class ValuesLocked {
public:
    explicit ValuesLocked(const std::wstring& key) {
        HKEY raw = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, READ_CONTROL | WRITE_DAC, &raw) !=
            ERROR_SUCCESS) {
            return;
        }
        key_.Reset(raw);
        DWORD size = 0;
        ::RegGetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
        saved_.resize(size);
        PSECURITY_DESCRIPTOR locked = nullptr;
        locked_ =
            !saved_.empty() &&
            ::RegGetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) ==
                ERROR_SUCCESS &&
            ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(D;;0x0002;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1, &locked, nullptr) &&
            ::RegSetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, locked) == ERROR_SUCCESS;
        ::LocalFree(locked);
    }
    ~ValuesLocked() {
        if (locked_) {
            ::RegSetKeySecurity(key_.Get(), DACL_SECURITY_INFORMATION, saved_.data());
        }
    }
    ValuesLocked(const ValuesLocked&) = delete;
    ValuesLocked& operator=(const ValuesLocked&) = delete;
    bool Locked() const { return locked_; }

private:
    ScopedRegKey key_;
    std::vector<BYTE> saved_;
    bool locked_ = false;
};

TEST_F(AgentDialogs, AnEntryThatOkCannotSaveIsNamedInAMessage) {
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    {
        const ValuesLocked locked(Entry(L"TextWnd"));
        ASSERT_TRUE(locked.Locked());
        ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Gone(dialog));
        HWND box = e2e::WaitForMessageBox(agent_->Id(), 20000);
        ASSERT_NE(box, nullptr) << "no message about the entry that was not saved";
        std::wstring shown;
        for (const std::wstring& text : e2e::StaticTexts(box)) {
            shown += text;
        }
        EXPECT_EQ(shown,
                  L"Die Einstellungen dieser Anwendungen konnten nicht gespeichert werden:\n"
                  L"Note Taker");
        ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Screenshot(box, L"save_failed.bmp");
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(probe::WaitFor([&] { return e2e::FindMessageBox(agent_->Id()) == nullptr; }));
    }
    EXPECT_EQ(GetString(Entry(L"PicView32"), L"Files"),
              L"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;");
    EXPECT_EQ(GetDword(Entry(L"TextWnd"), L"Activ"), 0u);
}

// Keys as the user types them, through the system's input queue to the window with the focus.
void Type(std::initializer_list<WORD> keys) {
    std::vector<INPUT> input;
    for (WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        INPUT up = down;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(down);
        input.push_back(up);
    }
    ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
}

TEST_F(AgentDialogs, TheKeyboardReachesEveryControlAndEnterAndEscapeCloseTheDialog) {
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    HWND entries = ::GetDlgItem(dialog, 1001);
    const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::FocusOf(thread) == entries; }))
        << "the entry list, first in the tab order, has the focus";

    // Space toggles the line with the caret without selecting it; the arrows select.
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(entries)[0] == 0; }));
    EXPECT_EQ(::SendMessageW(entries, LB_GETCURSEL, 0, 0), LB_ERR);
    Type({VK_DOWN, VK_DOWN});
    ASSERT_TRUE(probe::WaitFor([&] { return ::SendMessageW(entries, LB_GETCURSEL, 0, 0) == 1; }));
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(entries)[1] == 1; }));

    // Tab goes on to the lists of the selected entry, whose boxes the space bar switches too.
    Type({VK_TAB});
    HWND files = ::GetDlgItem(dialog, 1002);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::FocusOf(thread) == files; }));
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(files)[0] == 0; }));
    Type({VK_TAB, VK_TAB, VK_TAB});  // the device list, the language, the automatic start
    HWND autorun = ::GetDlgItem(dialog, 1008);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::FocusOf(thread) == autorun; }));
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor(
        [&] { return ::SendMessageW(autorun, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }));

    Type({VK_ESCAPE});
    ASSERT_TRUE(Gone(dialog)) << "Escape did not close the dialog";
    EXPECT_EQ(GetDword(Entry(L"PicView32"), L"Activ"), 1u) << "Escape saved nothing";
    EXPECT_EQ(GetString(Entry(L"TextWnd"), L"Files"), L"<1>*.TXT;");
    EXPECT_NE(GetDword(std::wstring(kProfileKey) + L"\\Settings", L"Autorun"), 0u);

    dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(
        probe::WaitFor([&] { return probe::FocusOf(thread) == ::GetDlgItem(dialog, 1001); }));
    Type({VK_SPACE, VK_RETURN});
    ASSERT_TRUE(Gone(dialog)) << "Enter did not close the dialog";
    EXPECT_EQ(GetDword(Entry(L"PicView32"), L"Activ"), 0u) << "Enter is OK";
}

TEST_F(AgentDialogs, TheAgentStillHearsItsEventsAndTheStopSignalWhileADialogIsOpen) {
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    DWORD_PTR answer = 0;
    EXPECT_NE(::SendMessageTimeoutW(window_, WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0,
                                    SMTO_NORMAL, 10000, &answer),
              0)
        << "the main window answers a device notification";
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    EXPECT_TRUE(agent_->WaitForExit(15000)) << "the open dialog held the agent's end back";
}

TEST_F(AgentDialogs, TheAboutBoxShowsTheBigIconVersionAndTexts) {
    StartAgent();
    for (UINT message : {WM_COMMAND, WM_SYSCOMMAND}) {
        ::PostMessageW(window_, message, message == WM_COMMAND ? 57664 : 0x0010, 0);
        HWND box = WaitForDialog(2016);
        ASSERT_NE(box, nullptr) << "no about box for message " << message;
        EXPECT_EQ(::GetWindow(box, GW_OWNER), window_);
        RECT icon{};
        ::GetClientRect(::GetDlgItem(box, 2016), &icon);
        EXPECT_EQ(icon.right, 2 * ::GetSystemMetrics(SM_CXICON) + 8);
        EXPECT_EQ(icon.bottom, 2 * ::GetSystemMetrics(SM_CYICON) + 8);
        EXPECT_EQ(ItemText(box, 2062), FW_WIDE(FW_PART_NUMBER " / " FW_VERSION " N"));
        EXPECT_FALSE(ItemText(box, 2069).empty());
        EXPECT_FALSE(ItemText(box, 2087).empty());
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(box, 2013)));
        if (message == WM_COMMAND) {
            probe::PressKey(::GetDlgItem(box, IDOK), VK_ESCAPE);
        } else {
            ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        }
        ASSERT_TRUE(Gone(box)) << "the about box did not close";
    }
    EXPECT_FALSE(agent_->WaitForExit(0));
}

// What a screen reader reads of the three check lists of the running agent's dialog, across
// processes, before and after the space bar and a click switch lines, and what it hears then.
TEST_F(AgentDialogs, AScreenReaderReadsEveryLineAsACheckBoxAndHearsItSwitch) {
    const platform::win32::ScopedComApartment apartment;
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    HWND entries = ::GetDlgItem(dialog, 1001);
    HWND files = ::GetDlgItem(dialog, 1002);
    HWND devices = ::GetDlgItem(dialog, 1003);
    probe::ComRef<IAccessible> entryLines;
    probe::ComRef<IAccessible> fileLines;
    probe::ComRef<IAccessible> deviceLines;
    ASSERT_TRUE(probe::ClientObject(entries, entryLines));
    ASSERT_TRUE(probe::ClientObject(files, fileLines));
    ASSERT_TRUE(probe::ClientObject(devices, deviceLines));
    // Each list is named by its label (German, the default language), without the key's mark.
    EXPECT_EQ(probe::Read(entryLines.Get(), CHILDID_SELF).name, L"Anwendungen:");
    EXPECT_EQ(probe::Read(fileLines.Get(), CHILDID_SELF).name, L"Dateien:");
    EXPECT_EQ(probe::Read(deviceLines.Get(), CHILDID_SELF).name, L"Ger\u00e4te:");
    EXPECT_EQ(probe::Read(entryLines.Get(), CHILDID_SELF).role, ROLE_SYSTEM_LIST);

    constexpr long kBox = ROLE_SYSTEM_CHECKBUTTON;
    constexpr long kLine = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
    constexpr long kOn = kLine | STATE_SYSTEM_CHECKED;
    // The entry list has the focus, and its first line the focus rectangle.
    const DWORD thread = ::GetWindowThreadProcessId(dialog, nullptr);
    ASSERT_TRUE(probe::WaitFor([&] { return probe::FocusOf(thread) == entries; }));
    EXPECT_EQ(probe::Children(entryLines.Get()),
              (std::vector<probe::Element>{{L"Picture Viewer", kBox, kOn | STATE_SYSTEM_FOCUSED},
                                           {L"Note Taker", kBox, kLine}}));
    EXPECT_EQ(probe::ChildCount(fileLines.Get()), 0);
    EXPECT_EQ(probe::ChildCount(deviceLines.Get()), 0);

    probe::WinEvents events(EVENT_OBJECT_STATECHANGE);
    ASSERT_TRUE(events.Hooked());
    // Space switches the caret line off; the list has the focus, and so has the line.
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(entries)[0] == 0; }));
    EXPECT_EQ(probe::Children(entryLines.Get()),
              (std::vector<probe::Element>{{L"Picture Viewer", kBox, kLine | STATE_SYSTEM_FOCUSED},
                                           {L"Note Taker", kBox, kLine}}));

    // A click on the first line's text selects it and fills the other two lists.
    ASSERT_TRUE(ReadyForClicks(dialog));
    ASSERT_TRUE(SelectLineByClick(entries, 0));
    EXPECT_EQ(probe::Read(entryLines.Get(), 1),
              (probe::Element{L"Picture Viewer", kBox,
                              kLine | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED}));
    const std::vector<probe::Element> fileLinesBefore{
        {L"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG", kBox, kOn}, {L"<0>SCAN????.RAW", kBox, kLine}};
    EXPECT_EQ(probe::Children(fileLines.Get()), fileLinesBefore);
    EXPECT_EQ(probe::Children(deviceLines.Get()),
              (std::vector<probe::Element>{{L"<1>298", kBox, kOn}, {L"<0>512", kBox, kLine}}));

    // A click on the box of the second file line switches it on (its text keeps its prefix).
    // A click that a loaded X server loses selects nothing either, so it is given again until
    // the line is selected; the one that lands switches the box once.
    for (int attempt = 0; attempt < 5 && ::SendMessageW(files, LB_GETCURSEL, 0, 0) != 1;
         ++attempt) {
        ClickAt(files, BoxOf(files, 1));
        probe::WaitFor(
            [&] { return ::SendMessageW(files, LB_GETCURSEL, 0, 0) == 1 && !MouseCaptured(files); },
            3000);
    }
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(files)[1] == 1; }))
        << "checks " << ListChecks(files)[0] << ListChecks(files)[1] << ", selected "
        << ::SendMessageW(files, LB_GETCURSEL, 0, 0);
    EXPECT_EQ(probe::Read(fileLines.Get(), 2).name, L"<0>SCAN????.RAW");
    EXPECT_EQ(probe::Read(fileLines.Get(), 2).state & STATE_SYSTEM_CHECKED, STATE_SYSTEM_CHECKED);
    // Tab to the devices, Space switches the first device key off.
    Type({VK_TAB});
    ASSERT_TRUE(probe::WaitFor([&] { return probe::FocusOf(thread) == devices; }));
    Type({VK_SPACE});
    ASSERT_TRUE(probe::WaitFor([&] { return ListChecks(devices)[0] == 0; }));
    EXPECT_EQ(probe::Read(deviceLines.Get(), 1),
              (probe::Element{L"<1>298", kBox, kLine | STATE_SYSTEM_FOCUSED}));

    // Every switch was told: the entry's line, the file's, the device's.
    EXPECT_TRUE(probe::WaitFor(
        [&] {
            probe::WinEvents::Pump();
            return events.Of(devices).size() == 1;
        },
        5000));
    using Event = probe::WinEvents::Event;
    EXPECT_EQ(events.Of(entries),
              (std::vector<Event>{{EVENT_OBJECT_STATECHANGE, entries, OBJID_CLIENT, 1}}));
    EXPECT_EQ(events.Of(files),
              (std::vector<Event>{{EVENT_OBJECT_STATECHANGE, files, OBJID_CLIENT, 2}}));
    EXPECT_EQ(events.Of(devices),
              (std::vector<Event>{{EVENT_OBJECT_STATECHANGE, devices, OBJID_CLIENT, 1}}));

    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
    // The dialog has gone: the objects the reader still holds say so instead of reading freed
    // lines.
    long count = 0;
    EXPECT_TRUE(FAILED(entryLines->get_accChildCount(&count)));
}

// The about box's texts are static texts: a screen reader reads them through the system's own
// objects, and the picture has a name.
TEST_F(AgentDialogs, AScreenReaderReadsTheAboutBoxsTexts) {
    const platform::win32::ScopedComApartment apartment;
    StartAgent();
    ::PostMessageW(window_, WM_COMMAND, 57664, 0);
    HWND box = WaitForDialog(2016);
    ASSERT_NE(box, nullptr);
    for (int id : {2016, 2069, 2062, 2087}) {
        SCOPED_TRACE(id);
        probe::ComRef<IAccessible> object;
        ASSERT_TRUE(probe::ClientObject(::GetDlgItem(box, id), object));
        const probe::Element element = probe::Read(object.Get(), CHILDID_SELF);
        EXPECT_EQ(element.name, id == 2016 ? L"Flinkwerk Agent" : ItemText(box, id));
        EXPECT_FALSE(element.name.empty());
        RecordProperty("AboutBoxRole" + std::to_string(id), static_cast<int>(element.role));
    }
    ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(box));
}

// The colours of a high-contrast scheme in the user's settings, as Windows' own "High Contrast
// Black" sets them, for as long as the object lives; programs started meanwhile draw with them.
// Windows switches the visual style to one in the scheme's colours; Wine's style does not follow
// the scheme (and Wine does not report the scheme as on), so the style is off meanwhile.
class HighContrastScheme {
public:
    static constexpr COLORREF kWindow = RGB(0, 0, 0);
    static constexpr COLORREF kWindowText = RGB(255, 255, 255);
    static constexpr COLORREF kHighlight = RGB(26, 235, 255);

    HighContrastScheme() {
        const std::pair<const wchar_t*, const wchar_t*> colours[] = {
            {L"Window", L"0 0 0"},
            {L"WindowText", L"255 255 255"},
            {L"Hilight", L"26 235 255"},
            {L"HilightText", L"0 0 0"},
            {L"ButtonFace", L"0 0 0"},
            {L"ButtonText", L"255 255 255"},
            {L"ButtonHilight", L"255 255 255"},
            {L"ButtonLight", L"255 255 255"},
            {L"ButtonShadow", L"128 128 128"},
            {L"ButtonDkShadow", L"128 128 128"},
            {L"GrayText", L"63 242 63"},
            {L"Menu", L"0 0 0"},
            {L"MenuText", L"255 255 255"},
            {L"ActiveTitle", L"128 0 128"},
            {L"TitleText", L"255 255 255"},
            {L"InactiveTitle", L"0 128 0"},
            {L"InactiveTitleText", L"255 255 255"},
            {L"WindowFrame", L"255 255 255"},
            {L"ActiveBorder", L"128 0 128"},
            {L"InactiveBorder", L"0 128 0"},
            {L"Scrollbar", L"0 0 0"},
            {L"InfoWindow", L"0 0 0"},
            {L"InfoText", L"255 255 255"},
            {L"HotTrackingColor", L"255 255 0"},
        };
        for (const auto& [name, value] : colours) {
            saved_.emplace_back(name, GetString(kColours, name));
            PutString(kColours, name, value);
        }
        flags_ = GetString(kHighContrast, L"Flags");
        PutString(kHighContrast, L"Flags", L"127");  // HCF_HIGHCONTRASTON and the rest
        themeActive_ = GetString(kThemeManager, L"ThemeActive");
        PutString(kThemeManager, L"ThemeActive", L"0");
    }
    ~HighContrastScheme() {
        for (const auto& [name, value] : saved_) {
            Restore(kColours, name.c_str(), value);
        }
        Restore(kHighContrast, L"Flags", flags_);
        Restore(kThemeManager, L"ThemeActive", themeActive_);
    }
    HighContrastScheme(const HighContrastScheme&) = delete;
    HighContrastScheme& operator=(const HighContrastScheme&) = delete;

private:
    static void Restore(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
        if (value == L"(missing)") {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
        } else {
            PutString(key, name, value);
        }
    }

    static constexpr wchar_t kColours[] = L"Control Panel\\Colors";
    static constexpr wchar_t kThemeManager[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager";
    static constexpr wchar_t kHighContrast[] = L"Control Panel\\Accessibility\\HighContrast";
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
    std::wstring flags_;
    std::wstring themeActive_;
};

COLORREF ScreenPixel(HWND window, POINT client) {
    ::ClientToScreen(window, &client);
    HDC screen = ::GetDC(nullptr);
    const COLORREF colour = ::GetPixel(screen, client.x, client.y);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

// The owner-drawn lines follow the scheme: the lists' background is the scheme's window colour,
// the selected line its highlight. The picture is there to be looked at.
TEST_F(AgentDialogs, UnderAHighContrastSchemeTheListsDrawInItsColours) {
    const HighContrastScheme scheme;
    SelectLanguage(L"ENU");
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    HWND entries = ::GetDlgItem(dialog, 1001);
    ASSERT_TRUE(ReadyForClicks(dialog));
    ASSERT_TRUE(SelectLineByClick(entries, 0));
    ASSERT_TRUE(probe::WaitFor([&] {
        return ::SendMessageW(::GetDlgItem(dialog, 1002), LB_GETCOUNT, 0, 0) == 2;
    })) << "the entry's files are shown";
    // The picture waits until the file lines are on the screen: their text is the scheme's text
    // colour on its window colour (a loaded X server may paint late).
    HWND files = ::GetDlgItem(dialog, 1002);
    RECT fileLine{};
    ::SendMessageW(files, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&fileLine));
    auto fileLineShown = [&] {
        for (LONG x = fileLine.left; x < fileLine.right; ++x) {
            if (ScreenPixel(files, POINT{x, (fileLine.top + fileLine.bottom) / 2}) ==
                HighContrastScheme::kWindowText) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(probe::WaitFor([&] {
        ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
        ::Sleep(300);
        return fileLineShown();
    })) << "the file lines are drawn in the scheme's text colour";
    Screenshot(dialog, L"properties_high_contrast.bmp");
    RECT first{};
    ::SendMessageW(entries, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    RECT client{};
    ::GetClientRect(entries, &client);
    // Right of the text in the selected line, and below the last line. The redraws asked for
    // above may still be under way on the agent's thread (a line is erased before it is drawn),
    // so the colours are waited for.
    const POINT inSelectedLine{first.right - 4, (first.top + first.bottom) / 2};
    const POINT belowTheLines{client.right - 4, client.bottom - 4};
    probe::WaitFor([&] {
        return ScreenPixel(entries, inSelectedLine) == HighContrastScheme::kHighlight &&
               ScreenPixel(entries, belowTheLines) == HighContrastScheme::kWindow;
    });
    EXPECT_EQ(ScreenPixel(entries, inSelectedLine), HighContrastScheme::kHighlight);
    EXPECT_EQ(ScreenPixel(entries, belowTheLines), HighContrastScheme::kWindow);
    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
}

// Wine draws dialogs with its own fonts, which have no Japanese or Chinese glyphs; Windows links
// its dialog font to a CJK font of its own. Under Wine the same link is made to the CJK font
// that the test machine installs (Debian's fonts-wqy-microhei), so that the pictures show text.
// Wine's desktop writes captions in bold Tahoma, which it links under its own name.
void LinkCjkFontUnderWine() {
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
        return;
    }
    static const wchar_t kLink[] =
        L"wqy-microhei.ttc,WenQuanYi Micro Hei\0MSGOTHIC.TTC,MS UI Gothic\0SIMSUN.TTC,SimSun\0";
    for (const wchar_t* font : {L"Tahoma", L"Tahoma Bold"}) {
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE,
                          L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink",
                          font, REG_MULTI_SZ, kLink, sizeof kLink);
    }
}

// Pictures of both dialogs in four languages, for looking at: texts must neither be cut nor
// overlap. They are written to build/windows/screenshots.
TEST_F(AgentDialogs, LockedSettingsAreShownAndAClickedBoxAndOkChangeNothing) {
    e2e::PolicyValue locked(HKEY_LOCAL_MACHINE, e2e::kAgentPolicyKey, L"LockSettings", 1);
    ASSERT_TRUE(locked.Set());
    SelectLanguage(L"ENU");
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    HWND entries = ::GetDlgItem(dialog, 1001);
    EXPECT_EQ(ListLines(entries), (std::vector<std::wstring>{L"Picture Viewer", L"Note Taker"}));
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, 1560))) << "the line that says why";
    EXPECT_EQ(ItemText(dialog, 1560), L"The administrator has locked these settings.");
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1557)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, 1008)));

    // An entry's files can be looked at; a click on its box is put back at once.
    ASSERT_TRUE(ReadyForClicks(dialog)) << "the dialog did not become the active window";
    ASSERT_TRUE(SelectLineByClick(entries, 0)) << "the click did not select the line";
    EXPECT_EQ(ListLines(::GetDlgItem(dialog, 1002)).size(), 2u);
    ClickAt(entries, BoxOf(entries, 0));
    ::Sleep(500);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    EXPECT_EQ(ListChecks(entries), (std::vector<LRESULT>{1, 0}));
    Screenshot(dialog, L"properties_locked.bmp");

    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
    EXPECT_EQ(GetDword(Entry(L"PicView32"), L"Activ"), 1u);
    EXPECT_EQ(GetDword(Entry(L"TextWnd"), L"Activ"), 0u);
    EXPECT_EQ(GetString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"),
              L"prg517u_ENU.dll");
}

TEST_F(AgentDialogs, AForcedLanguageWinsOverTheUsersChoice) {
    e2e::PolicyValue forced(HKEY_LOCAL_MACHINE, e2e::kAgentPolicyKey, L"Language",
                            std::wstring(L"ENU"));
    ASSERT_TRUE(forced.Set());
    SelectLanguage(L"FRA");
    StartAgent();
    HWND dialog = OpenProperties();
    ASSERT_NE(dialog, nullptr);
    wchar_t caption[128] = {};
    ::GetWindowTextW(dialog, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"Properties") << "the English module";
    HWND languages = ::GetDlgItem(dialog, 1557);
    EXPECT_EQ(::SendMessageW(languages, CB_GETCURSEL, 0, 0), 1) << "English";
    EXPECT_FALSE(::IsWindowEnabled(languages));
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(Gone(dialog));
    EXPECT_EQ(GetString(std::wstring(kProfileKey) + L"\\Landessprache", L"DLL"), L"prg517u_FRA.dll")
        << "the user's choice stays for the day the policy goes";
}

TEST_F(AgentDialogs, ScreenshotsOfBothDialogsInFourLanguages) {
    LinkCjkFontUnderWine();
    // A choice the user made once in the chooser: "Ask me again" has something to forget.
    const std::wstring choice = std::wstring(kProfileKey) + L"\\Choices\\1";
    PutString(choice, L"Subject", L"Medium");
    const wchar_t entries[] = L"PicView32\0TextWnd\0";
    ::RegSetKeyValueW(HKEY_CURRENT_USER, choice.c_str(), L"Entries", REG_MULTI_SZ, entries,
                      sizeof entries);
    PutString(choice, L"Start", L"PicView32");
    for (const wchar_t* code : {L"DEU", L"ENU", L"JPN", L"RUS"}) {
        SCOPED_TRACE(code);
        SelectLanguage(code);
        StartAgent();
        HWND dialog = OpenProperties();
        ASSERT_NE(dialog, nullptr);
        HWND entries = ::GetDlgItem(dialog, 1001);
        ASSERT_TRUE(ReadyForClicks(dialog)) << "the dialog did not become the active window";
        ASSERT_TRUE(SelectLineByClick(entries, 0)) << "the click did not select the line";
        ::Sleep(300);  // let the lists paint before the picture is taken
        Screenshot(dialog, std::wstring(L"properties_") + code + L".bmp");
        ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        ASSERT_TRUE(Gone(dialog));

        ::PostMessageW(window_, WM_COMMAND, 57664, 0);
        HWND box = WaitForDialog(2016);
        ASSERT_NE(box, nullptr);
        ::Sleep(300);
        Screenshot(box, std::wstring(L"about_") + code + L".bmp");
        ::PostMessageW(::GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(Gone(box));

        EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
        ASSERT_TRUE(agent_->WaitForExit(15000));
        agent_.reset();
    }
}

}  // namespace
