// The whole road of an event in the real agent: a medium or a USB device arrives (the records
// the system would send, sent to the agent's window from here), the agent matches its launcher
// entries, starts or activates the sample target and hands it the command; the target gives the
// atom back. The medium is drive M:, a folder of the test's own (mapped by the test runner under
// Wine, by DefineDosDevice on Windows).
#include "platform/win32/win32.h"

#include <commctrl.h>
#include <dbt.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/com_apartment.h"
#include "platform/win32/scoped_handle.h"
#include "support/accessible_probe.h"
#include "support/policy_value.h"
#include "support/product_settings.h"
#include "support/usbio_standin.h"
#include "support/window_probe.h"

using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\");
constexpr wchar_t kMediumRoot[] = L"M:\\";
constexpr DWORD kDriveM = 1u << 12;
constexpr DWORD kDriveQ = 1u << 16;  // a drive that the tests' prefix does not have

std::wstring SamplePath() {
    return e2e::BuildFolder() + L"prg517u_sample.exe";
}

std::wstring LogPath(const std::wstring& key) {
    return e2e::BuildFolder() + L"..\\e2e-" + key + L".log";
}

// The lines a sample target logged, as UTF-16.
std::vector<std::wstring> LoggedCommands(const std::wstring& key) {
    std::vector<std::wstring> lines;
    std::ifstream file(std::filesystem::path(LogPath(key)), std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, line.data(),
                                                 static_cast<int>(line.size()), nullptr, 0);
        std::wstring text(length, L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(),
                              length);
        lines.push_back(text);
    }
    return lines;
}

void PutText(HKEY key, const wchar_t* name, const std::wstring& value) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// A launcher entry in the user part, as an installer writes it.
void PutEntry(const std::wstring& key, const std::wstring& name, const std::wstring& prog,
              const std::wstring& files, const std::wstring& devs = L"") {
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, (kLauncherKey + key).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    ScopedRegKey entry(raw);
    PutText(entry.Get(), L"Name", name);
    PutText(entry.Get(), L"Prog", prog);
    PutText(entry.Get(), L"Files", files);
    PutText(entry.Get(), L"Devs", devs);
    const DWORD active = 1;
    ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&active),
                     sizeof active);
}

// An entry whose program is the sample target, under its own window class; `more` adds switches
// of the sample (its window late, or never).
void PutSampleEntry(const std::wstring& key, const std::wstring& files,
                    const std::wstring& devs = L"", const std::wstring& more = L"") {
    ::DeleteFileW(LogPath(key).c_str());
    PutEntry(key, L"Sample " + key,
             L"\"" + SamplePath() + L"\" /class " + key + L" /log \"" + LogPath(key) + L"\"" +
                 (more.empty() ? L"" : L" " + more),
             files, devs);
}

// A sample whose window has not come yet: its message-only window.
HWND PendingSample(const std::wstring& key) {
    return ::FindWindowExW(HWND_MESSAGE, nullptr, (key + L" (coming up)").c_str(), nullptr);
}

// The visible message boxes of a process.
int MessageBoxCount(DWORD processId) {
    int count = 0;
    for (HWND box : probe::TopLevelWindows(L"#32770", processId)) {
        count += ::IsWindowVisible(box) ? 1 : 0;
    }
    return count;
}

// Sends a record to the agent's window as the system broadcasts it. The agent takes the event at
// once; its match runs on the agent's worker and shows its result a moment later.
bool SendRecord(HWND agent, UINT event, const void* record) {
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(agent, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record),
                                 SMTO_NORMAL, 60000, &result) != 0;
}

bool SendVolume(HWND agent, UINT event, DWORD unitMask = kDriveM) {
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = unitMask;
    volume.dbcv_flags = DBTF_MEDIA;
    return SendRecord(agent, event, &volume);
}

int RowCount(HWND agent) {
    return static_cast<int>(::SendMessageW(::GetDlgItem(agent, 1000), LVM_GETITEMCOUNT, 0, 0));
}

// Whether the list comes to hold `count` rows (a match's result comes back from the worker).
bool RowsBecome(HWND agent, int count) {
    return probe::WaitFor([&] { return RowCount(agent) == count; }, 30000);
}

// The agent's thread answers a sent message within a second: it is not busy with its own work.
bool AnswersWithinASecond(HWND agent) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(agent, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000,
                                 &ignored) != 0;
}

// The text of a cell of the agent's candidate list. The list view's text request carries
// pointers, which do not cross processes: the record and the text live in the agent's memory.
std::wstring CellText(HWND agent, int row, int column) {
    HWND list = ::GetDlgItem(agent, 1000);
    DWORD processId = 0;
    ::GetWindowThreadProcessId(list, &processId);
    platform::win32::ScopedKernelHandle process(
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
    if (!process) {
        return L"<cannot open the agent's process>";
    }
    constexpr int kChars = 512;
    BYTE* remote = static_cast<BYTE*>(::VirtualAllocEx(process.Get(), nullptr,
                                                       sizeof(LVITEMW) + kChars * sizeof(wchar_t),
                                                       MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr) {
        return L"<no memory in the agent's process>";
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iSubItem = column;
    item.cchTextMax = kChars;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    std::wstring text(kChars, L'\0');
    DWORD_PTR ignored = 0;
    if (::WriteProcessMemory(process.Get(), remote, &item, sizeof item, nullptr) &&
        ::SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote),
                              SMTO_NORMAL, 10000, &ignored) &&
        ::ReadProcessMemory(process.Get(), item.pszText, text.data(), kChars * sizeof(wchar_t),
                            nullptr)) {
        text.resize(text.find(L'\0'));
    } else {
        text = L"<cannot read the cell>";
    }
    ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
    return text;
}

void Screenshot(HWND window, const wchar_t* name) {
    EXPECT_TRUE(e2e::SaveWindowScreenshot(window, name)) << "screenshot";
}

// The file of each module loaded in a process, lower case; empty when the process cannot be read.
std::vector<std::wstring> LoadedModules(DWORD processId) {
    std::vector<std::wstring> modules;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return modules;
    }
    MODULEENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Module32FirstW(snapshot, &entry); more;
         more = ::Module32NextW(snapshot, &entry)) {
        std::wstring path = entry.szExePath;
        std::transform(path.begin(), path.end(), path.begin(),
                       [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        modules.push_back(path);
    }
    ::CloseHandle(snapshot);
    return modules;
}

// The loaded module of that file name ("oleacc.dll"), with its folder; empty when none is.
std::wstring LoadedModule(DWORD processId, const std::wstring& name) {
    for (const std::wstring& path : LoadedModules(processId)) {
        if (path.size() > name.size() &&
            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
            path[path.size() - name.size() - 1] == L'\\') {
            return path;
        }
    }
    return {};
}

// A text of a language module, read from its file.
std::wstring ModuleText(const std::wstring& module, UINT id) {
    HMODULE library = ::LoadLibraryExW((e2e::BuildFolder() + module).c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (library == nullptr) {
        return {};
    }
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(library, id, reinterpret_cast<LPWSTR>(&text), 0);
    std::wstring copy = length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : L"";
    ::FreeLibrary(library);
    return copy;
}

// How many notifications of the notification area show now: the shell's balloons, tooltip
// windows with the balloon style of the task bar. (Wine's balloon answers no text to a window of
// another process; which text the agent gives it, the unit tests hold.)
int BalloonsShowing() {
    int found = 0;
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            constexpr LONG kBalloonStyle = 0x40;  // TTS_BALLOON
            HWND owner = ::GetWindow(window, GW_OWNER);
            if (probe::ClassName(window) == L"tooltips_class32" && ::IsWindowVisible(window) &&
                (::GetWindowLongW(window, GWL_STYLE) & kBalloonStyle) != 0 && owner != nullptr &&
                probe::ClassName(owner) == L"Shell_TrayWnd") {
                ++*reinterpret_cast<int*>(context);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

class Launch : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2ELaunchBackup"};

    void SetUp() override {
        ASSERT_TRUE(MapMedium()) << "drive M: is not mapped to a folder of the test";
        ClearMedium();
    }
    void TearDown() override {
        agent_.reset();
        for (HWND sample : samples_) {
            ::PostMessageW(sample, WM_CLOSE, 0, 0);
        }
        for (const std::wstring& key : pendingSamples_) {
            while (HWND pending = PendingSample(key)) {
                ::SendMessageTimeoutW(pending, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, nullptr);
                if (!probe::WaitFor([&] { return PendingSample(key) != pending; }, 5000)) {
                    break;
                }
            }
        }
        PutMediumBack();
        ClearMedium();
        if (mappedHere_) {
            ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"M:", nullptr);
        }
    }

    // Under Wine the test runner links drive M: to a folder; elsewhere it is made here.
    bool MapMedium() {
        if (::GetFileAttributesW(kMediumRoot) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        const std::wstring folder = e2e::BuildFolder() + L"..\\e2e-medium";
        ::CreateDirectoryW(folder.c_str(), nullptr);
        mappedHere_ = ::DefineDosDeviceW(0, L"M:", folder.c_str()) != FALSE;
        return ::GetFileAttributesW(kMediumRoot) != INVALID_FILE_ATTRIBUTES;
    }
    void ClearMedium() {
        WIN32_FIND_DATAW found;
        HANDLE find = ::FindFirstFileW(L"M:\\*", &found);
        if (find == INVALID_HANDLE_VALUE) {
            return;
        }
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                ::DeleteFileW((std::wstring(kMediumRoot) + found.cFileName).c_str());
            }
        } while (::FindNextFileW(find, &found));
        ::FindClose(find);
    }
    // The medium is pulled: the folder behind M: goes away (under Wine the drive's link then
    // leads nowhere), and M:\ no longer answers. PutMediumBack undoes it.
    std::wstring MediumFolder() const { return e2e::BuildFolder() + L"..\\e2e-medium"; }
    void PullMedium() {
        ASSERT_TRUE(::MoveFileW(MediumFolder().c_str(), (MediumFolder() + L"-pulled").c_str()));
        pulled_ = true;
        ASSERT_EQ(::GetFileAttributesW(kMediumRoot), INVALID_FILE_ATTRIBUTES);
    }
    void PutMediumBack() {
        if (pulled_ && ::MoveFileW((MediumFolder() + L"-pulled").c_str(), MediumFolder().c_str())) {
            pulled_ = false;
        }
    }
    void PutMediumFile(const wchar_t* name) {
        HANDLE file = ::CreateFileW((std::wstring(kMediumRoot) + name).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
    }

    void StartAgent() {
        agent_ = std::make_unique<e2e::AgentProcess>(L"manuell");
        ASSERT_TRUE(agent_->Started());
        ASSERT_TRUE(probe::WaitFor(
            [&] {
                window_ = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_->Id());
                return window_ != nullptr && !::IsWindowVisible(window_);
            },
            30000))
            << "the agent's window did not come up";
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored));
        EXPECT_EQ(e2e::FindMessageBox(agent_->Id()), nullptr);
        // Media events within two seconds of the start are taken for the start's own.
        ::Sleep(2100);
    }

    // A sample that shows its window late (`showAfter`: "/show-after 4") or never claims the
    // medium; the agent runs and hears of the medium, and the sample has been started when this
    // returns without a fatal failure.
    void StartSlowSample(const std::wstring& key, const wchar_t* showAfter) {
        PutSampleEntry(key, L"<1>*.abc;", L"", showAfter);
        pendingSamples_.push_back(key);
        PutMediumFile(L"data.abc");
        ASSERT_NO_FATAL_FAILURE(StartAgent());
        ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
        ASSERT_TRUE(probe::WaitFor([&] { return PendingSample(key) != nullptr; }, 30000))
            << "the slow sample was not started";
    }

    // Waits until the sample of that class has logged `count` commands; answers them.
    std::vector<std::wstring> WaitForCommands(const std::wstring& key, std::size_t count) {
        std::vector<std::wstring> commands;
        probe::WaitFor([&] { return (commands = LoggedCommands(key)).size() >= count; }, 40000);
        if (HWND sample = ::FindWindowW(key.c_str(), nullptr)) {
            if (std::find(samples_.begin(), samples_.end(), sample) == samples_.end()) {
                samples_.push_back(sample);
            }
        }
        return commands;
    }

    std::unique_ptr<e2e::AgentProcess> agent_;
    HWND window_ = nullptr;
    std::vector<HWND> samples_;
    std::vector<std::wstring> pendingSamples_;  // samples started with a late window, or none
    bool mappedHere_ = false;
    bool pulled_ = false;
};

TEST_F(Launch, AClaimedMediumStartsTheTargetWhichGetsTheCommandAndGivesTheAtomBack) {
    PutSampleEntry(L"FwSampleOne", L"<1>*.abc;");
    PutMediumFile(L"data.abc");
    PutMediumFile(L"other.txt");
    StartAgent();

    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    const std::vector<std::wstring> commands = WaitForCommands(L"FwSampleOne", 1);
    ASSERT_EQ(commands, std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
    // The target gave the atom back: the agent deleted it and hid its window.
    EXPECT_TRUE(probe::WaitFor([] { return ::GlobalFindAtomW(L"[open(\"M:\\data.abc\")]") == 0; }));
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
    HWND sample = ::FindWindowW(L"FwSampleOne", nullptr);
    ASSERT_NE(sample, nullptr);
    Screenshot(sample, L"sample-target-command.bmp");

    // An insertion that claims nothing (a drive without anything on it), and right after it
    // another report within two seconds: the second one is taken for a repeat and dropped,
    // although its medium holds a file that would be claimed.
    ::Sleep(2100);
    ::DeleteFileW(L"M:\\data.abc");
    PutMediumFile(L"later.abc");
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL, kDriveQ));
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    // Later, the running target is activated and gets the next command at once.
    ::Sleep(2100);
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_TRUE(
        probe::WaitFor([] { return ::GlobalFindAtomW(L"[open(\"M:\\later.abc\")]") == 0; }));
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(sample, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    EXPECT_EQ(
        WaitForCommands(L"FwSampleOne", 2),
        (std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]", L"[open(\"M:\\later.abc\")]"}));
    EXPECT_EQ(::FindWindowW(L"FwSampleOne", nullptr), sample);  // no second copy started
    EXPECT_EQ(e2e::FindMessageBox(agent_->Id()), nullptr);
}

TEST_F(Launch, AReaderThatHoldsTheWindowBeforeTheFirstEventReadsTheFirstChoosersRows) {
    PutSampleEntry(L"FwSampleA", L"<1>*.abc;");
    PutSampleEntry(L"FwSampleB", L"<1>data.*<|>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();
    // Nobody has asked for an accessibility object of the agent's own yet: the agent has not
    // loaded the runtime. No chooser has been shown: the window's controls wait for the first,
    // and so do the common controls.
    ASSERT_FALSE(LoadedModules(agent_->Id()).empty());
    EXPECT_EQ(LoadedModule(agent_->Id(), L"oleacc.dll"), L"");
    EXPECT_EQ(::GetWindow(window_, GW_CHILD), nullptr);
    EXPECT_EQ(LoadedModule(agent_->Id(), L"comctl32.dll"), L"");

    // A reader holds the window's object (the system's, for a dialog) before the first event.
    const platform::win32::ScopedComApartment apartment;
    probe::ComRef<IAccessible> held;
    ASSERT_TRUE(probe::ClientObject(window_, held));
    const long controlsBefore = probe::ChildCount(held.Get());

    // The first event shows the first chooser: the object held from before has the window's
    // controls among its children now, and the list's own object reads the rows.
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_TRUE(RowsBecome(window_, 2));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    long childWindows = 0;
    for (HWND child = ::GetWindow(window_, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        ++childWindows;
    }
    EXPECT_GE(childWindows, 6) << "the label, the list, the box and three buttons";
    EXPECT_EQ(probe::ChildCount(held.Get()), controlsBefore + childWindows);
    HWND heldWindow = nullptr;
    ASSERT_EQ(::WindowFromAccessibleObject(held.Get(), &heldWindow), S_OK);
    const HWND list = ::FindWindowExW(heldWindow, nullptr, WC_LISTVIEWW, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, ::GetDlgItem(window_, 1000));
    probe::ComRef<IAccessible> rows;
    ASSERT_TRUE(probe::ClientObject(list, rows));
    // The list's own object brought the runtime, from the system folder.
    const std::wstring accessibility = LoadedModule(agent_->Id(), L"oleacc.dll");
    EXPECT_NE(accessibility.find(L"\\system32\\"), std::wstring::npos) << accessibility;
    std::vector<std::wstring> names;
    for (const probe::Element& row : probe::Children(rows.Get())) {
        EXPECT_EQ(row.role, ROLE_SYSTEM_LISTITEM);
        names.push_back(row.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Sample FwSampleA, data.abc",
                                                L"Sample FwSampleB, data.abc"}));
    // The list view is the version 6 of the common controls that the manifest names.
    const std::wstring controls = LoadedModule(agent_->Id(), L"comctl32.dll");
    EXPECT_NE(controls.find(L"\\winsxs\\"), std::wstring::npos) << controls;
    EXPECT_TRUE(LoggedCommands(L"FwSampleA").empty());
    EXPECT_TRUE(LoggedCommands(L"FwSampleB").empty());
}

// The controls made with the first chooser are the ones that the dialog manager makes from the
// language module's template: the same classes, texts, places and sizes, styles, identifiers,
// help identifiers, their order (the list after its label, which names it, and before the buttons,
// which Tab visits after it), the default button; the list's columns, and the keyboard's focus when
// the chooser comes up.
TEST_F(Launch, TheFirstChoosersControlsAreTheTemplatesAsTheDialogManagerMakesThem) {
    PutSampleEntry(L"FwSampleA", L"<1>*.abc;");
    PutSampleEntry(L"FwSampleB", L"<1>data.*<|>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    ASSERT_TRUE(RowsBecome(window_, 2));
    ASSERT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    const HWND list = ::GetDlgItem(window_, 1000);
    ASSERT_NE(list, nullptr);

    // The same template made here as the dialog manager makes it, list and all, hidden.
    std::wstring modulePath;
    for (const std::wstring& path : LoadedModules(agent_->Id())) {
        if (path.find(L"\\prg517u_") != std::wstring::npos && path.ends_with(L".dll")) {
            modulePath = path;
        }
    }
    ASSERT_FALSE(modulePath.empty()) << "the agent's language module";
    HMODULE module = ::LoadLibraryExW(modulePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(102), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const auto* dialogTemplate =
        static_cast<const DLGTEMPLATE*>(::LockResource(::LoadResource(module, found)));
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefDlgProcW;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = FW_WIDE(FW_WINDOW_CLASS);
    ::RegisterClassW(&windowClass);
    HWND reference = ::CreateDialogIndirectParamW(
        ::GetModuleHandleW(nullptr), dialogTemplate, nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(reference, nullptr);
    const HWND referenceList = ::GetDlgItem(reference, 1000);
    ASSERT_NE(referenceList, nullptr);

    // Place and size within the window's client area.
    const auto placeOf = [](HWND control) {
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
        return std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom};
    };
    // The controls in the window's order, by identifier and class.
    const auto orderOf = [](HWND window) {
        std::vector<std::wstring> order;
        for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            order.push_back(std::to_wstring(::GetDlgCtrlID(child)) + L" " +
                            probe::ClassName(child));
        }
        return order;
    };
    const auto tabOrderOf = [](HWND window) {
        std::vector<int> order;
        HWND first = ::GetNextDlgTabItem(window, nullptr, FALSE);
        for (HWND at = first; at != nullptr;) {
            order.push_back(::GetDlgCtrlID(at));
            at = ::GetNextDlgTabItem(window, at, FALSE);
            if (at == first) {
                break;
            }
        }
        return order;
    };
    // Everything else of each control, in the window's order.
    const auto controlsOf = [&](HWND window) {
        std::vector<std::wstring> controls;
        for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[256] = {};
            ::GetWindowTextW(child, text, 256);
            std::wstring line = std::to_wstring(::GetDlgCtrlID(child)) + L" " +
                                probe::ClassName(child) + L" \"" + text + L"\"";
            for (LONG value : placeOf(child)) {
                line += L" " + std::to_wstring(value);
            }
            line += L" style " + std::to_wstring(::GetWindowLongW(child, GWL_STYLE)) + L" ex " +
                    std::to_wstring(::GetWindowLongW(child, GWL_EXSTYLE)) + L" help " +
                    std::to_wstring(::GetWindowContextHelpId(child));
            controls.push_back(line);
        }
        return controls;
    };
    EXPECT_EQ(placeOf(list), placeOf(referenceList));
    EXPECT_EQ(::GetWindowLongW(list, GWL_STYLE), ::GetWindowLongW(referenceList, GWL_STYLE));
    EXPECT_EQ(::GetWindowLongW(list, GWL_EXSTYLE), ::GetWindowLongW(referenceList, GWL_EXSTYLE));
    EXPECT_EQ(orderOf(window_), orderOf(reference));
    EXPECT_EQ(tabOrderOf(window_), tabOrderOf(reference));
    EXPECT_EQ(controlsOf(window_), controlsOf(reference));
    EXPECT_EQ(::SendMessageW(window_, DM_GETDEFID, 0, 0),
              ::SendMessageW(reference, DM_GETDEFID, 0, 0));
    ::DestroyWindow(reference);
    ::UnregisterClassW(FW_WIDE(FW_WINDOW_CLASS), ::GetModuleHandleW(nullptr));
    ::FreeLibrary(module);

    // Its columns, at 96 DPI, and the focus of the window's thread.
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 200);
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 400);
    EXPECT_EQ(::SendMessageW(list, LVM_GETCOLUMNWIDTH, 2, 0), 0);
    EXPECT_TRUE(probe::WaitFor(
        [&] { return probe::FocusOf(::GetWindowThreadProcessId(window_, nullptr)) == list; }));
    // A reader names the list by the label before it, with the label's access key.
    const platform::win32::ScopedComApartment apartment;
    probe::ComRef<IAccessible> rows;
    ASSERT_TRUE(probe::ClientObject(list, rows));
    const probe::Element self = probe::Read(rows.Get(), CHILDID_SELF);
    wchar_t label[128] = {};
    ::GetWindowTextW(::GetWindow(list, GW_HWNDPREV), label, 128);
    std::wstring spoken = label;
    std::erase(spoken, L'&');
    EXPECT_FALSE(spoken.empty());
    EXPECT_EQ(self.name, spoken);
}

TEST_F(Launch, TwoCandidatesWaitForTheUserAndTheRemovalOfTheMediumEmptiesTheList) {
    PutSampleEntry(L"FwSampleA", L"<1>*.abc;");
    PutSampleEntry(L"FwSampleB", L"<1>data.*<|>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();

    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_TRUE(RowsBecome(window_, 2));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    Screenshot(window_, L"chooser-two-candidates.bmp");
    {
        // A screen reader reads each row with both its columns: application, then file.
        const platform::win32::ScopedComApartment apartment;
        probe::ComRef<IAccessible> rows;
        ASSERT_TRUE(probe::ClientObject(::GetDlgItem(window_, 1000), rows));
        std::vector<std::wstring> names;
        for (const probe::Element& row : probe::Children(rows.Get())) {
            EXPECT_EQ(row.role, ROLE_SYSTEM_LISTITEM);
            names.push_back(row.name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Sample FwSampleA, data.abc",
                                                    L"Sample FwSampleB, data.abc"}));
        VARIANT selected;
        ASSERT_EQ(rows->get_accSelection(&selected), S_OK) << "the first row is selected";
        EXPECT_EQ(probe::Read(rows.Get(), selected.lVal).state & STATE_SYSTEM_SELECTED,
                  STATE_SYSTEM_SELECTED);
    }
    EXPECT_TRUE(LoggedCommands(L"FwSampleA").empty());
    EXPECT_TRUE(LoggedCommands(L"FwSampleB").empty());

    // OK starts the selected (first) row's application.
    ::SendMessageTimeoutW(window_, WM_COMMAND, IDOK, 0, SMTO_NORMAL, 60000, &ignored);
    const bool firstIsA = probe::WaitFor(
                              [] {
                                  return !LoggedCommands(L"FwSampleA").empty() ||
                                         !LoggedCommands(L"FwSampleB").empty();
                              },
                              40000) &&
                          !LoggedCommands(L"FwSampleA").empty();
    const std::wstring started = firstIsA ? L"FwSampleA" : L"FwSampleB";
    const std::wstring other = firstIsA ? L"FwSampleB" : L"FwSampleA";
    EXPECT_EQ(WaitForCommands(started, 1), std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
    EXPECT_TRUE(LoggedCommands(other).empty());

    // The medium goes: the list empties and the window hides.
    ::Sleep(2100);
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEREMOVECOMPLETE));
    EXPECT_TRUE(RowsBecome(window_, 0));
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
}

TEST_F(Launch, ADeviceWithTheEntrysKeyGetsTheUsbConnectCommand) {
    PutSampleEntry(L"FwSampleUsb", L"", L"<0>298;<1>200;");
    StartAgent();
    // A device the driver does not know: its identity comes from the path, upper-cased.
    const std::wstring path =
        L"\\\\?\\usb#vid_7c4e&pid_00c8#6&2a#{70e6da79-30f8-4927-a422-29d2b9d98837}";
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, path));
    EXPECT_EQ(WaitForCommands(L"FwSampleUsb", 1),
              std::vector<std::wstring>{L"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#6&2A#"
                                        L"{70E6DA79-30F8-4927-A422-29D2B9D98837}\")]"});
    // Its removal takes its candidate away.
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEREMOVECOMPLETE, path));
    EXPECT_TRUE(RowsBecome(window_, 0));
}

// Which of the box's static texts names the program.
bool NamesTheProgram(HWND box) {
    for (const std::wstring& text : e2e::StaticTexts(box)) {
        if (text.find(L"missing-program.exe") != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(Launch, AMissingProgramIsReportedInOneBoxAtATimeOwnedByTheAgentWhichKeepsAnswering) {
    PutEntry(L"FwMissing", L"Missing", L"C:\\nowhere\\missing-program.exe", L"<1>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();

    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    HWND box = e2e::WaitForMessageBox(agent_->Id(), 20000);
    ASSERT_NE(box, nullptr) << "no message box for the missing program";
    EXPECT_TRUE(NamesTheProgram(box));
    EXPECT_EQ(::GetWindow(box, GW_OWNER), window_) << "the box belongs to the agent's window";
    Screenshot(box, L"start-failure-box.bmp");
    EXPECT_TRUE(AnswersWithinASecond(window_)) << "the open box holds nothing up";

    // The same medium again while the box is open: its failure waits for the open box.
    ::Sleep(2100);
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(MessageBoxCount(agent_->Id()), 1);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    HWND second = nullptr;
    bool neverTwo = true;
    EXPECT_TRUE(probe::WaitFor([&] {
        neverTwo = neverTwo && MessageBoxCount(agent_->Id()) <= 1;
        second = e2e::FindMessageBox(agent_->Id());
        return second != nullptr && second != box;
    })) << "the second failure was lost";
    EXPECT_TRUE(neverTwo) << "two boxes were open at once";
    EXPECT_TRUE(second != nullptr && NamesTheProgram(second));

    // The stop signal ends the agent with the box open.
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    EXPECT_TRUE(agent_->WaitForExit(15000)) << "the open box held the agent's end back";
    EXPECT_EQ(agent_->ExitCode(), 0u);
}

TEST_F(Launch, ATargetThatIsSlowToComeUpGetsItsCommandOnceAndTheAgentAnswersMeanwhile) {
    const std::wstring key = L"FwSampleSlow";
    ASSERT_NO_FATAL_FAILURE(StartSlowSample(key, L"/show-after 4"));
    // While the agent waits for the sample's window, its thread answers at once.
    int answered = 0;
    while (::FindWindowW(key.c_str(), nullptr) == nullptr && PendingSample(key) != nullptr &&
           answered < 300) {
        EXPECT_TRUE(AnswersWithinASecond(window_)) << "probe " << answered;
        ++answered;
        ::Sleep(50);
    }
    EXPECT_GT(answered, 0) << "the sample's window came before the agent could be asked";
    EXPECT_EQ(WaitForCommands(key, 1), std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
    EXPECT_TRUE(probe::WaitFor([] { return ::GlobalFindAtomW(L"[open(\"M:\\data.abc\")]") == 0; }));
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(LoggedCommands(key).size(), 1u) << "the command came once";
}

TEST_F(Launch, KillEndsTheAgentWhileItWaitsForAWindowThatNeverComes) {
    const std::wstring key = L"FwSampleNever";
    ASSERT_NO_FATAL_FAILURE(StartSlowSample(key, L"/show-after never"));
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    // The agent looks for the stop signal every 1.5 seconds; a few seconds are plenty.
    EXPECT_TRUE(agent_->WaitForExit(10000)) << "the wait for the window held the agent's end";
    EXPECT_EQ(agent_->ExitCode(), 0u);
    EXPECT_TRUE(LoggedCommands(key).empty());
    EXPECT_EQ(::GlobalFindAtomW(L"[open(\"M:\\data.abc\")]"), 0) << "no command was left";
}

// USB devices played by the stand-in driver, which the suite installs and starts: the agent
// finds them in the driver's class, opens them and reads them like real devices.
const standin::Device kSensor{L"fw-e2e-sensor", 0x7C4E, 200, L"Stand-in sensor \u00e4\u65e5"};
const standin::Device kCamera{L"fw-e2e-camera", 0x0908, 0x02BD, L"Camera of the other maker"};
// A device whose descriptor requests the driver never completes.
const standin::Device kHung{L"fw-e2e-hung",
                            0x7C4E,
                            201,
                            L"Never read",
                            0x0409,
                            0x0230,
                            standin::Fault::kDescriptorNeverCompletes};

class LaunchUsb : public Launch {
protected:
    static void SetUpTestSuite() {
        if (!standin::RunsUnderWine()) {
            return;
        }
        driver_ = std::make_unique<standin::Driver>(L"FwUsbIoStandinE2e");
        failure_ = driver_->Install({kSensor, kCamera, kHung});
        if (failure_.empty()) {
            failure_ = driver_->Start();
        }
    }
    static void TearDownTestSuite() { driver_.reset(); }

    void SetUp() override {
        if (!standin::RunsUnderWine()) {
            GTEST_SKIP() << "the stand-in driver runs under Wine only";
        }
        ASSERT_TRUE(failure_.empty()) << "the stand-in driver is not running: "
                                      << std::string(failure_.begin(), failure_.end());
        Launch::SetUp();
    }

    static std::unique_ptr<standin::Driver> driver_;
    static std::wstring failure_;
};

std::unique_ptr<standin::Driver> LaunchUsb::driver_;
std::wstring LaunchUsb::failure_;

TEST_F(LaunchUsb, ADeviceTheDriverReadsGetsItsTextAndThePathAsTheSystemGaveIt) {
    PutSampleEntry(L"FwSampleUsbText", L"", L"<0>298;<1>200;");
    StartAgent();
    // The registry's spelling, neither the list's lower case nor all upper case: the command
    // carries it unchanged.
    const std::wstring path = kSensor.Path();
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, path));
    EXPECT_EQ(
        WaitForCommands(L"FwSampleUsbText", 1),
        std::vector<std::wstring>{L"[usbconnect(\"" + *kSensor.text + L"\t" + path + L"\")]"});
    ASSERT_EQ(RowCount(window_), 1);
    EXPECT_EQ(CellText(window_, 0, 1), *kSensor.text);
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEREMOVECOMPLETE, path));
    EXPECT_TRUE(RowsBecome(window_, 0));
}

TEST_F(LaunchUsb, TheOtherMakersDeviceIsClaimedByKey298AndAnUnknownDeviceByItsPath) {
    PutSampleEntry(L"FwSampleUsb298", L"", L"<1>200;<1>298;");
    StartAgent();
    const std::wstring camera = kCamera.Path();
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, camera));
    const std::wstring cameraCommand = L"[usbconnect(\"" + *kCamera.text + L"\t" + camera + L"\")]";
    EXPECT_EQ(WaitForCommands(L"FwSampleUsb298", 1), std::vector<std::wstring>{cameraCommand});
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEREMOVECOMPLETE, camera));

    // With the driver running, a device it does not play is still read from its path, which is
    // upper-cased, and has no text.
    const std::wstring unknown =
        L"\\\\?\\usb#vid_7c4e&pid_00c8#fw-e2e-unknown#{70e6da79-30f8-4927-a422-29d2b9d98837}";
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, unknown));
    EXPECT_EQ(WaitForCommands(L"FwSampleUsb298", 2),
              (std::vector<std::wstring>{cameraCommand,
                                         L"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#FW-E2E-"
                                         L"UNKNOWN#{70E6DA79-30F8-4927-A422-29D2B9D98837}\")]"}));
}

TEST_F(LaunchUsb, AHungDeviceRequestNeitherStopsTheAgentAnsweringNorHoldsItsEnd) {
    const std::wstring key = L"FwSampleUsbHung";
    PutSampleEntry(key, L"", L"<1>201;");
    StartAgent();
    const std::wstring path = kHung.Path();

    // The request hangs until the agent's bounded wait calls it off; meanwhile the agent answers.
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, path));
    for (int probe = 0; probe < 10; ++probe) {
        EXPECT_TRUE(AnswersWithinASecond(window_)) << "probe " << probe;
        ::Sleep(100);
    }
    // Then it reads the device from its path, as for any device the driver cannot read.
    std::wstring upper = path;
    for (wchar_t& c : upper) {
        c = (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
    }
    EXPECT_EQ(WaitForCommands(key, 1),
              std::vector<std::wstring>{L"[usbconnect(\"\t" + upper + L"\")]"});

    // Again, and the stop signal while the request hangs: the request is called off.
    ASSERT_TRUE(standin::SendInterfaceRecord(window_, DBT_DEVICEARRIVAL, path));
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
    EXPECT_TRUE(agent_->WaitForExit(10000)) << "the hung request held the agent's end";
    EXPECT_EQ(agent_->ExitCode(), 0u);
}

TEST_F(Launch, AutoplayTurnedOffForTheMachineHoldsInsertionsBackSaysSoOnceAndNotWhenItGoes) {
    PutSampleEntry(L"FwSamplePolicy", L"<1>*.abc;");
    PutMediumFile(L"data.abc");
    e2e::PolicyValue off(HKEY_LOCAL_MACHINE,
                         L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer",
                         L"NoDriveTypeAutoRun", 0xFF);
    ASSERT_TRUE(off.Set());
    const std::wstring notice = ModuleText(L"prg517u_DEU.dll", 10040);  // German, the default
    ASSERT_FALSE(notice.empty());
    StartAgent();

    // The medium is matched and its row filled, for "bring to front"; nothing starts, the
    // window stays hidden, and the icon says why.
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    ASSERT_TRUE(RowsBecome(window_, 1));
    EXPECT_TRUE(probe::WaitFor([&] { return BalloonsShowing() == 1; }, 20000))
        << "no notification of the icon";
    ::Sleep(1000);
    EXPECT_FALSE(::IsWindowVisible(window_));
    EXPECT_TRUE(LoggedCommands(L"FwSamplePolicy").empty());
    EXPECT_EQ(::FindWindowW(L"FwSamplePolicy", nullptr), nullptr);

    // The next insertion is held back too, without a second notification.
    EXPECT_TRUE(probe::WaitFor([&] { return BalloonsShowing() == 0; }, 60000))
        << "the notification did not go";
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    ASSERT_TRUE(RowsBecome(window_, 1));
    EXPECT_FALSE(probe::WaitFor([&] { return BalloonsShowing() > 0; }, 5000))
        << "a second notification";
    EXPECT_TRUE(LoggedCommands(L"FwSamplePolicy").empty());

    // Without the value, the next insertion starts the program.
    off.Remove();
    ::Sleep(2100);
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_EQ(WaitForCommands(L"FwSamplePolicy", 1),
              std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
}

}  // namespace

// Control flow that only the system gives: messages that another program posts cannot end the
// agent's work, shorten a wait, or hold its end.
namespace {

constexpr UINT kLookTimer = 98;
constexpr UINT kCmdExit = 32870;
constexpr UINT kCmdProperties = 1007;
constexpr UINT kTrayCallback = WM_USER + 1;

// Pixels in the area that differ from its most common colour: text drawn there, or none.
int InkPixels(const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) {
        return 0;
    }
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    std::map<COLORREF, int> colours;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ++colours[::GetPixel(memory, x, y)];
        }
    }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    int most = 0;
    for (const auto& [colour, count] : colours) {
        most = std::max(most, count);
    }
    return width * height - most;
}

}  // namespace

TEST_F(Launch, APostedDestroyEndsNothingAndTheNextMediumStillGetsItsCommand) {
    PutSampleEntry(L"FwSampleDestroy", L"<1>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();
    // The system may refuse to post some of them (Wine refuses those it knows to carry an
    // address); each one it takes reaches the agent's queue.
    ASSERT_TRUE(::PostMessageW(window_, WM_DESTROY, 0, 0));
    for (UINT message : {WM_NCDESTROY, WM_CREATE, WM_INITDIALOG}) {
        ::PostMessageW(window_, message, 0, 0);
    }
    EXPECT_TRUE(AnswersWithinASecond(window_));
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    EXPECT_EQ(WaitForCommands(L"FwSampleDestroy", 1),
              std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
    EXPECT_FALSE(agent_->WaitForExit(0));
    EXPECT_TRUE(probe::TrayIconExists(window_, 100));
}

TEST_F(Launch, ThirtyPostedTicksDuringASlowStartNeitherEndTheWaitNorRepeatTheCommand) {
    const std::wstring key = L"FwSampleTicks";
    ASSERT_NO_FATAL_FAILURE(StartSlowSample(key, L"/show-after 5"));
    for (int tick = 0; tick < 30; ++tick) {
        ASSERT_TRUE(::PostMessageW(window_, WM_TIMER, kLookTimer, 0));
    }
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(WaitForCommands(key, 1), std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"})
        << "the wait went on until the window came";
    for (int tick = 0; tick < 30; ++tick) {
        ::PostMessageW(window_, WM_TIMER, kLookTimer, 0);
    }
    EXPECT_TRUE(AnswersWithinASecond(window_));
    EXPECT_EQ(LoggedCommands(key).size(), 1u) << "the command came once";
}

TEST_F(Launch, ExitFollowedByPropertiesAtOnceEndsTheAgent) {
    StartAgent();
    ASSERT_TRUE(::PostMessageW(window_, WM_COMMAND, kCmdExit, 0));
    ASSERT_TRUE(::PostMessageW(window_, WM_COMMAND, kCmdProperties, 0));
    EXPECT_TRUE(agent_->WaitForExit(10000)) << "the properties dialog held the agent's end";
    EXPECT_EQ(agent_->ExitCode(), 0u);
}

TEST_F(Launch, AChooserShownWhileTheTrayMenuIsOpenShowsTheTextsOfItsRows) {
    PutSampleEntry(L"FwSampleA", L"<1>*.abc;");
    PutSampleEntry(L"FwSampleB", L"<1>data.*<|>*.abc;");
    PutMediumFile(L"data.abc");
    StartAgent();
    // The shell tells of a click on the icon as it does, from its own thread without waiting
    // for the answer: the menu opens and stays open.
    ASSERT_TRUE(::SendNotifyMessageW(window_, kTrayCallback, 100, WM_RBUTTONDOWN));
    HWND menu = nullptr;
    ASSERT_TRUE(probe::WaitFor([&] {
        return (menu = probe::OpenPopupMenu(agent_->Id())) != nullptr;
    })) << "the menu did not open";

    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    ASSERT_TRUE(RowsBecome(window_, 2));
    ASSERT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    ASSERT_NE(probe::OpenPopupMenu(agent_->Id()), nullptr) << "the menu is still open";
    HWND list = ::GetDlgItem(window_, 1000);
    ::RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The rows below the header, as the screen shows them.
    RECT area{};
    ::GetClientRect(list, &area);
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT headerArea{};
    if (header != nullptr) {
        ::GetWindowRect(header, &headerArea);
    }
    POINT topLeft{area.left, area.top};
    ::ClientToScreen(list, &topLeft);
    const int headerHeight = headerArea.bottom - headerArea.top;
    RECT rows{topLeft.x + 4, topLeft.y + headerHeight + 2, topLeft.x + area.right - 4,
              topLeft.y + headerHeight + 36};
    bool drawn = false;
    probe::WaitFor([&] { return (drawn = InkPixels(rows) > 40); }, 5000);
    Screenshot(window_, L"chooser-with-open-menu.bmp");
    EXPECT_TRUE(drawn) << "the rows were painted blank";
    EXPECT_EQ(CellText(window_, 0, 1), L"data.abc");
    probe::PressKey(menu, VK_ESCAPE);
    EXPECT_TRUE(probe::WaitFor([&] { return probe::OpenPopupMenu(agent_->Id()) == nullptr; }));
}

namespace {

// A volume dismounted and mounted again at once (a card read again): arrival, removal, arrival,
// 0.4 s apart, the medium in its drive all along.
void Flap(HWND agent) {
    ASSERT_TRUE(SendVolume(agent, DBT_DEVICEARRIVAL));
    ::Sleep(400);
    ASSERT_TRUE(SendVolume(agent, DBT_DEVICEREMOVECOMPLETE));
    ::Sleep(400);
    ASSERT_TRUE(SendVolume(agent, DBT_DEVICEARRIVAL));
}

}  // namespace

TEST_F(Launch, AMediumReadAgainAtOnceStillGivesItsOneClaimantTheCommandOnce) {
    PutSampleEntry(L"FwSampleFlap", L"<1>*.abc;");
    PutMediumFile(L"data.abc");
    ASSERT_NO_FATAL_FAILURE(StartAgent());
    ASSERT_NO_FATAL_FAILURE(Flap(window_));
    EXPECT_EQ(WaitForCommands(L"FwSampleFlap", 1),
              std::vector<std::wstring>{L"[open(\"M:\\data.abc\")]"});
    // Past the quiet time, and once more past the look at the drive: still one command.
    ::Sleep(3000);
    EXPECT_EQ(LoggedCommands(L"FwSampleFlap").size(), 1u) << "the command came once";
    EXPECT_TRUE(AnswersWithinASecond(window_));
}

TEST_F(Launch, AMediumReadAgainAtOnceStillOffersItsTwoClaimants) {
    PutSampleEntry(L"FwSampleFlapA", L"<1>*.abc;");
    PutSampleEntry(L"FwSampleFlapB", L"<1>data.*<|>*.abc;");
    PutMediumFile(L"data.abc");
    ASSERT_NO_FATAL_FAILURE(StartAgent());
    ASSERT_NO_FATAL_FAILURE(Flap(window_));
    EXPECT_TRUE(RowsBecome(window_, 2));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    ::Sleep(3000);
    EXPECT_EQ(RowCount(window_), 2) << "the chooser stays once the look has found the medium";
    std::vector<std::wstring> names{CellText(window_, 0, 0), CellText(window_, 1, 0)};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Sample FwSampleFlapA", L"Sample FwSampleFlapB"}));
    EXPECT_TRUE(LoggedCommands(L"FwSampleFlapA").empty());
    EXPECT_TRUE(LoggedCommands(L"FwSampleFlapB").empty());
}

// Pulled 0.4 s after its arrival, while the claimant's program is still coming up: the program
// runs, but no command names the medium that is gone.
TEST_F(Launch, AMediumPulledRightAfterItsArrivalGetsNoCommandWhileItsProgramStarts) {
    const std::wstring key = L"FwSamplePulled";
    PutSampleEntry(key, L"<1>*.abc;", L"", L"/show-after 3");
    pendingSamples_.push_back(key);
    PutMediumFile(L"data.abc");
    ASSERT_NO_FATAL_FAILURE(StartAgent());
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
    ::Sleep(400);
    ASSERT_NO_FATAL_FAILURE(PullMedium());
    ASSERT_TRUE(SendVolume(window_, DBT_DEVICEREMOVECOMPLETE));
    ASSERT_TRUE(
        probe::WaitFor([&] { return ::FindWindowW(key.c_str(), nullptr) != nullptr; }, 30000))
        << "the sample was started and came up";
    samples_.push_back(::FindWindowW(key.c_str(), nullptr));
    ::Sleep(3000);  // two looks of the agent for the sample's window, and more
    EXPECT_TRUE(LoggedCommands(key).empty());
    EXPECT_TRUE(RowsBecome(window_, 0));
    EXPECT_TRUE(AnswersWithinASecond(window_));
}

namespace {

constexpr int kAlwaysBox = 1009;
constexpr int kAskAgainButton = 1010;

// A real click in the middle of a control of a window.
void ClickControl(HWND control) {
    RECT area{};
    ::GetClientRect(control, &area);
    POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ::ClientToScreen(control, &middle);
    probe::ClickOnScreen(middle, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// Clicks a check box until it shows `state` (a click that a loaded X server loses changes
// nothing; the one that lands switches it once).
bool ClickBoxUntil(HWND box, LRESULT state) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (::SendMessageW(box, BM_GETCHECK, 0, 0) == state) {
            return true;
        }
        ClickControl(box);
        probe::WaitFor([&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == state; }, 3000);
    }
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == state;
}

// The visible dialog of a process that holds control `id`.
HWND VisibleDialogWith(DWORD processId, int id) {
    for (HWND dialog : probe::TopLevelWindows(L"#32770", processId)) {
        if (::IsWindowVisible(dialog) && ::GetDlgItem(dialog, id) != nullptr) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace

// The user decides once: "always use this program" ticked with the mouse and the row started
// with Enter; the same three claimants then start that program without the chooser, until it is
// switched off (the chooser comes, and the choice goes) or "Ask me again" forgets the choices.
TEST_F(Launch, AlwaysUseThisProgramStartsItWithoutTheChooserUntilItIsSwitchedOffOrForgotten) {
    const std::vector<std::wstring> keys = {L"FwAlwaysA", L"FwAlwaysB", L"FwAlwaysC"};
    for (const std::wstring& key : keys) {
        PutSampleEntry(key, L"<1>*.abc;");
    }
    PutMediumFile(L"data.abc");
    StartAgent();
    const DWORD thread = ::GetWindowThreadProcessId(window_, nullptr);
    // The window's controls come with the first chooser.
    HWND box = nullptr;
    // Which sample a row of the chooser starts: its name is "Sample <key>".
    auto keyOfRow = [&](int row) { return CellText(window_, row, 0).substr(7); };
    auto commandsOf = [&](const std::wstring& key) { return LoggedCommands(key).size(); };
    auto insert = [&] {
        ::Sleep(2100);
        return SendVolume(window_, DBT_DEVICEARRIVAL);
    };
    // Ticks the box with the mouse and starts the selected (first) row with Enter; answers the
    // key of the sample started.
    auto tickAndStart = [&]() -> std::wstring {
        EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
        EXPECT_TRUE(probe::WaitFor([&] { return ::GetForegroundWindow() == window_; }))
            << "the chooser did not become the active window";
        EXPECT_TRUE(ClickBoxUntil(box, BST_CHECKED)) << "the click did not tick the box";
        const std::wstring key = keyOfRow(0);
        const std::size_t before = commandsOf(key);
        HWND focus = probe::FocusOf(thread);
        probe::PressKey(focus != nullptr ? focus : window_, VK_RETURN);
        EXPECT_EQ(WaitForCommands(key, before + 1).size(), before + 1) << "Enter started nothing";
        return key;
    };

    ASSERT_TRUE(insert());
    ASSERT_TRUE(RowsBecome(window_, 3));
    box = ::GetDlgItem(window_, kAlwaysBox);
    ASSERT_NE(box, nullptr) << "the chooser has no box";
    ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Screenshot(window_, L"chooser-always_DEU.bmp");
    const std::wstring chosen = tickAndStart();
    EXPECT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "the next chooser asks";

    // The next insertion: the chosen program gets its command, the chooser never shows.
    ASSERT_TRUE(insert());
    bool shown = false;
    EXPECT_TRUE(probe::WaitFor(
        [&] {
            shown = shown || ::IsWindowVisible(window_) != FALSE;
            return commandsOf(chosen) == 2;
        },
        40000))
        << "the remembered program was not started";
    EXPECT_FALSE(shown) << "the chooser came although the user had decided";
    EXPECT_EQ(RowCount(window_), 3) << "the rows stay for \"bring to front\"";
    for (const std::wstring& key : keys) {
        EXPECT_EQ(commandsOf(key), key == chosen ? 2u : 0u) << key;
    }

    // The chosen entry switched off: the other two bring the chooser; switched on again, the
    // choice has gone and the chooser comes for all three.
    HKEY raw = nullptr;
    ASSERT_EQ(
        ::RegOpenKeyExW(HKEY_CURRENT_USER, (kLauncherKey + chosen).c_str(), 0, KEY_SET_VALUE, &raw),
        ERROR_SUCCESS);
    ScopedRegKey entry(raw);
    const DWORD off = 0;
    const DWORD on = 1;
    ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off),
                     sizeof off);
    ASSERT_TRUE(insert());
    EXPECT_TRUE(RowsBecome(window_, 2));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    ::SendMessageW(window_, WM_COMMAND, 32771, 0);  // send to back
    ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                     sizeof on);
    ASSERT_TRUE(insert());
    EXPECT_TRUE(RowsBecome(window_, 3));
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
    EXPECT_EQ(commandsOf(chosen), 2u);

    // Decided once more, then "Ask me again" in the properties, with a click and a yes.
    const std::wstring again = tickAndStart();
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
    ::PostMessageW(window_, WM_COMMAND, kCmdProperties, 0);
    HWND dialog = nullptr;
    ASSERT_TRUE(probe::WaitFor([&] {
        return (dialog = VisibleDialogWith(agent_->Id(), 1001)) != nullptr;
    })) << "the properties dialog did not open";
    HWND askAgain = ::GetDlgItem(dialog, kAskAgainButton);
    ASSERT_NE(askAgain, nullptr);
    EXPECT_TRUE(::IsWindowEnabled(askAgain));
    ASSERT_TRUE(probe::WaitFor([&] { return ::GetForegroundWindow() == dialog; }));
    HWND confirm = nullptr;
    for (int attempt = 0; attempt < 5 && confirm == nullptr; ++attempt) {
        ClickControl(askAgain);
        probe::WaitFor(
            [&] { return (confirm = VisibleDialogWith(agent_->Id(), IDYES)) != nullptr; }, 3000);
    }
    ASSERT_NE(confirm, nullptr) << "no confirmation";
    ClickControl(::GetDlgItem(confirm, IDYES));
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowEnabled(askAgain); }))
        << "the choices were not forgotten";
    ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }));

    // The chooser is back, for good.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(insert());
        EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
        EXPECT_EQ(RowCount(window_), 3);
        ::SendMessageW(window_, WM_COMMAND, 32771, 0);
    }
    EXPECT_EQ(commandsOf(again), again == chosen ? 3u : 1u);
}

// The chooser with its box, in the other languages of the pictures.
TEST_F(Launch, ScreenshotsOfTheChooserWithItsBox) {
    for (const wchar_t* code : {L"ENU", L"FRA"}) {
        HKEY raw = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, FW_WIDE(FW_PROFILE_ROOT "\\Landessprache"),
                                    0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        ScopedRegKey selection(raw);
        PutText(selection.Get(), L"DLL", std::wstring(L"prg517u_") + code + L".dll");
        PutSampleEntry(L"FwPictureA", L"<1>*.abc;");
        PutSampleEntry(L"FwPictureB", L"<1>*.abc;");
        PutMediumFile(L"data.abc");
        StartAgent();
        ASSERT_TRUE(SendVolume(window_, DBT_DEVICEARRIVAL));
        ASSERT_TRUE(RowsBecome(window_, 2));
        ASSERT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window_) != FALSE; }));
        ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ::Sleep(300);
        Screenshot(window_, (std::wstring(L"chooser-always_") + code + L".bmp").c_str());
        EXPECT_EQ(e2e::RunAgent(L"kill", 20000), 0u);
        ASSERT_TRUE(agent_->WaitForExit(15000));
        agent_.reset();
    }
}
