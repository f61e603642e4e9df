// The application's lifetime from outside: the real executable with the installer switches, the
// stop signal and the single-instance mutex, against the registry and the named objects of the
// test prefix. The test itself plays the running agent by holding the named objects.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"prg517u";
constexpr wchar_t kOtherRunValue[] = L"FlinkwerkE2EOther";
// The key and object names below come from macros in fw_identity.h, so test and executable meet at
// the same keys and objects only when both are built with the same identity.
constexpr wchar_t kCompanyKey[] = FW_WIDE("Software\\" FW_REGISTRY_COMPANY);
constexpr wchar_t kProductKey[] = FW_WIDE(FW_REGISTRY_ROOT);
constexpr wchar_t kProfileKey[] = FW_WIDE(FW_PROFILE_ROOT);
// Must lie outside the product key: Clear deletes that whole tree while the backup still has to
// survive until TearDown.
constexpr wchar_t kBackupKey[] = L"Software\\FlinkwerkE2EBackup";
constexpr wchar_t kMachineEntry[] = FW_WIDE(FW_REGISTRY_ROOT "\\E2E-Scanner");
constexpr wchar_t kMutexName[] = FW_WIDE(FW_MUTEX);
constexpr wchar_t kStopEventName[] = FW_WIDE(FW_STOP_EVENT);

// A registry value as type and raw bytes, uninterpreted, so that TearDown can write back exactly
// what SetUp found, whatever its type.
struct Value {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Asks for the size first, then for the bytes. A missing key, a missing value and a failed read
// all give nullopt, and so does a value that grows between the two queries, because the second one
// then finds its buffer too small.
std::optional<Value> ReadValue(HKEY root, const std::wstring& path, const wchar_t* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    ScopedRegKey key(raw);
    Value value;
    DWORD size = 0;
    if (::RegQueryValueExW(key.Get(), name, nullptr, &value.type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.data.resize(size);
    if (::RegQueryValueExW(key.Get(), name, nullptr, &value.type, value.data.data(), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // The second query reports the bytes really delivered; if the value shrank in between, the
    // unused tail is cut off here.
    value.data.resize(size);
    return value;
}

// The text of a REG_SZ value up to its first zero.
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& path, const wchar_t* name) {
    std::optional<Value> value = ReadValue(root, path, name);
    if (!value || value->type != REG_SZ) {
        return std::nullopt;
    }
    // Registry strings need not be zero-terminated, so the length comes from the byte count; an
    // odd last byte is dropped by the division.
    std::wstring text(reinterpret_cast<const wchar_t*>(value->data.data()),
                      value->data.size() / sizeof(wchar_t));
    // Without a zero, find returns npos and substr keeps the whole text.
    return text.substr(0, text.find(L'\0'));
}

// Creates the key with its missing parents, then sets the value. A failed ASSERT leaves only this
// helper, and the calling test runs on with the failure recorded. Writing under HKEY_LOCAL_MACHINE
// normally needs an elevated process.
void WriteValue(HKEY root, const std::wstring& path, const wchar_t* name, DWORD type,
                const void* data, DWORD size) {
    HKEY raw = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
        ERROR_SUCCESS);
    ScopedRegKey key(raw);
    ASSERT_EQ(::RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
}

void WriteText(HKEY root, const std::wstring& path, const wchar_t* name, const std::wstring& text) {
    // The size is in bytes and includes the closing zero: "old" is stored as (3 + 1) * 2 = 8
    // bytes.
    WriteValue(root, path, name, REG_SZ, text.c_str(),
               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void WriteDword(HKEY root, const std::wstring& path, const wchar_t* name, DWORD number) {
    WriteValue(root, path, name, REG_DWORD, &number, sizeof number);
}

// A missing key or value is no error here, so Clear can run on a registry that holds none of them.
void DeleteValue(HKEY root, const std::wstring& path, const wchar_t* name) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_SET_VALUE, &raw) == ERROR_SUCCESS) {
        ScopedRegKey key(raw);
        ::RegDeleteValueW(key.Get(), name);
    }
}

// Any failure to open counts as absent, not just a missing key.
bool HasKey(HKEY root, const std::wstring& path) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(raw);
    return true;
}

// Copies a whole key; false when the source is not there.
bool CopyTree(const std::wstring& from, const std::wstring& to) {
    HKEY rawFrom = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, from.c_str(), 0, KEY_READ, &rawFrom) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey source(rawFrom);
    HKEY rawTo = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, to.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &rawTo, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey target(rawTo);
    // RegCopyTreeW merges into the target: values and subkeys already there stay unless the source
    // has the same name. Callers that want an exact copy must delete the target first.
    return ::RegCopyTreeW(source.Get(), nullptr, target.Get()) == ERROR_SUCCESS;
}

// Changes a to z only, so 'b' becomes 'B' by its distance of 1 from 'a', while umlauts and other
// letters outside ASCII stay as they are.
std::wstring AsciiUpper(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    return text;
}

// Everything these tests change is put back as it was: the automatic-start value and the user's
// product key are saved before and restored after each test.
class Lifetime : public ::testing::Test {
protected:
    // The order matters: a leftover backup is put back before the new one is taken. Otherwise the
    // current copy would be merged into the old backup, mixing an interrupted test's settings with
    // the user's.
    void SetUp() override {
        savedRunValue_ = ReadValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
        if (HasKey(HKEY_CURRENT_USER, kBackupKey)) {
            // A run that ended before its clean-up left the saved settings here.
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
            CopyTree(kBackupKey, kProductKey);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kBackupKey);
        }
        // False means that there was no product key to save; TearDown then has nothing to copy
        // back and tries to remove the company key instead.
        productSaved_ = CopyTree(kProductKey, kBackupKey);
        Clear();
    }

    void TearDown() override {
        // What the test wrote has to go first, since the restore below merges and would leave test
        // entries among the user's. GoogleTest calls TearDown even after a failed ASSERT in the
        // test body.
        Clear();
        if (savedRunValue_) {
            WriteValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, savedRunValue_->type,
                       savedRunValue_->data.data(),
                       static_cast<DWORD>(savedRunValue_->data.size()));
        }
        if (productSaved_) {
            // The backup is deleted only after the copy, so a run that is killed in between still
            // leaves it for the next SetUp.
            CopyTree(kBackupKey, kProductKey);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kBackupKey);
        } else {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, kCompanyKey);  // only when it is empty
        }
    }

    // Serves both as a clean start and as clean-up, so results are ignored. The machine keys are
    // deleted from the inside out, entry, product, company, because RegDeleteKeyW refuses a key
    // that still has subkeys.
    static void Clear() {
        DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
        DeleteValue(HKEY_LOCAL_MACHINE, kRunKey, kOtherRunValue);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kMachineEntry);
        // The machine's product and company keys go only when nothing else is left in them.
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kProductKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCompanyKey);
    }

    // Plays the running agent: holds the single-instance mutex (and, when asked, its stop event).
    void HoldAgentObjects(bool withStopEvent) {
        // Created without taking ownership; the open handle alone keeps the name in existence.
        // GoogleTest builds a new fixture object for each test, so the name is released when the
        // test's object is destroyed.
        mutex_.Reset(::CreateMutexW(nullptr, FALSE, kMutexName));
        ASSERT_TRUE(mutex_);
        // CreateMutexW also returns a valid handle when the name already exists; only
        // ERROR_ALREADY_EXISTS in the last error tells the two cases apart.
        ASSERT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no agent may run";
        if (withStopEvent) {
            // The two FALSE arguments make the event auto-reset and initially unsignalled: one
            // successful wait consumes the signal, on which the double waits in the kill test
            // rely.
            stopEvent_.Reset(::CreateEventW(nullptr, FALSE, FALSE, kStopEventName));
            ASSERT_TRUE(stopEvent_);
        }
    }

    ScopedKernelHandle mutex_;
    ScopedKernelHandle stopEvent_;

private:
    std::optional<Value> savedRunValue_;
    bool productSaved_ = false;
};

TEST_F(Lifetime, RegserverWritesTheQuotedUpperCasePath) {
    // The old entry makes sure that the switch replaces an existing value and does not merely fill
    // a gap.
    WriteText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, L"C:\\OLD\\PRG517U.EXE");
    EXPECT_EQ(e2e::RunAgent(L"regserver"), 0u);
    std::optional<Value> value = ReadValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
    const std::wstring expected = L"\"" + AsciiUpper(e2e::AgentPath()) + L"\"";
    // ReadText stops at the first zero and would hide trailing bytes, so the stored size is
    // checked too. A path of 10 characters gives 12 with its quotes, 13 with the zero, hence 26
    // bytes.
    EXPECT_EQ(value->data.size(), (expected.size() + 1) * sizeof(wchar_t));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue), expected);
}

TEST_F(Lifetime, UnregserverRemovesTheValueAndTheSettingsButNoLauncherEntry) {
    WriteText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, L"\"C:\\X\\PRG517U.EXE\"");
    WriteText(HKEY_LOCAL_MACHINE, kRunKey, kOtherRunValue, L"other.exe");
    const std::wstring product = kProductKey;
    const std::wstring profile = kProfileKey;
    // The same three sections are filled under both roots, so that their absence after the run
    // proves a deletion in each place.
    for (const wchar_t* section : {L"Sprachen_DLLs", L"Landessprache", L"Settings"}) {
        WriteText(HKEY_CURRENT_USER, product + L"\\" + section, L"x", L"old");
        WriteText(HKEY_CURRENT_USER, profile + L"\\" + section, L"x", L"new");
    }
    WriteDword(HKEY_CURRENT_USER, profile + L"\\Settings", L"Autorun", 1);
    WriteText(HKEY_CURRENT_USER, product + L"\\E2E-Viewer", L"Name", L"Viewer");
    WriteText(HKEY_LOCAL_MACHINE, kMachineEntry, L"Name", L"Scanner");

    EXPECT_EQ(e2e::RunAgent(L"/UnRegServer"), 0u);

    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, kOtherRunValue), L"other.exe");
    EXPECT_FALSE(HasKey(HKEY_CURRENT_USER, profile));
    for (const wchar_t* section : {L"Sprachen_DLLs", L"Landessprache", L"Settings"}) {
        EXPECT_FALSE(HasKey(HKEY_CURRENT_USER, product + L"\\" + section)) << section;
    }
    // This entry is a sibling of the deleted sections, so it survives only if the product key is
    // not removed as a whole.
    EXPECT_EQ(ReadText(HKEY_CURRENT_USER, product + L"\\E2E-Viewer", L"Name"), L"Viewer");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMachineEntry, L"Name"), L"Scanner");
}

TEST_F(Lifetime, KillOnlySignalsTheRunningAgentWhateverElseTheCommandLineHolds) {
    HoldAgentObjects(true);
    EXPECT_EQ(e2e::RunAgent(L"kill regserver"), 0u);
    // A timeout of 0 only polls. The first wait finds the signal and resets the event, so the
    // second one must time out.
    EXPECT_EQ(::WaitForSingleObject(stopEvent_.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(stopEvent_.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // SetUp had removed the value, so finding it here would mean that regserver was carried out
    // after kill.
    EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
    EXPECT_FALSE(HasKey(HKEY_CURRENT_USER, kProfileKey)) << "no setting was even read";

    // Two kills before the agent looks stop it once.
    EXPECT_EQ(e2e::RunAgent(L"kill"), 0u);
    EXPECT_EQ(e2e::RunAgent(L"/KILL"), 0u);
    // Setting an event that is already signalled changes nothing: signals are not counted, and two
    // kills satisfy just one wait.
    EXPECT_EQ(::WaitForSingleObject(stopEvent_.Get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(::WaitForSingleObject(stopEvent_.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(Lifetime, AStartOfTheAgentChangesNothingWhileAnotherCopyRuns) {
    HoldAgentObjects(false);
    WriteText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, L"marker");
    const std::wstring profile = kProfileKey;
    WriteDword(HKEY_CURRENT_USER, profile + L"\\Settings", L"Autorun", 0);
    WriteText(HKEY_CURRENT_USER, profile + L"\\Landessprache", L"DLL", L"prg517u_DEU.dll");
    for (const wchar_t* arguments : {L"manuell", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        EXPECT_EQ(e2e::RunAgent(arguments), 0u);
        EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue), L"marker");
        EXPECT_EQ(ReadText(HKEY_CURRENT_USER, profile + L"\\Landessprache", L"DLL"),
                  L"prg517u_DEU.dll");
        std::optional<Value> autorun =
            ReadValue(HKEY_CURRENT_USER, profile + L"\\Settings", L"Autorun");
        EXPECT_TRUE(autorun && autorun->data == std::vector<BYTE>({0, 0, 0, 0}));
    }
}

// Whatever another process holds under the agent's names (the plain names are those of the
// session's namespace, where the agent puts its objects), the installer actions finish at once,
// without a window, and say what they did.
TEST_F(Lifetime, InstallerActionsAreNotHeldByObjectsUnderTheAgentsNames) {
    struct Holding {
        const char* what;
        bool stopEventNameAsMutex;  // else an event of the agent's stop event name
    };
    for (const Holding holding : {Holding{"a mutex under the stop event's name", true},
                                  Holding{"the agent's mutex and event", false}}) {
        SCOPED_TRACE(holding.what);
        ScopedKernelHandle mutex(::CreateMutexW(nullptr, FALSE, kMutexName));
        ASSERT_TRUE(mutex);
        ScopedKernelHandle squatter(holding.stopEventNameAsMutex
                                        ? ::CreateMutexW(nullptr, FALSE, kStopEventName)
                                        : ::CreateEventW(nullptr, FALSE, FALSE, kStopEventName));
        ASSERT_TRUE(squatter);
        const std::wstring expected = L"\"" + AsciiUpper(e2e::AgentPath()) + L"\"";
        struct Action {
            const wchar_t* arguments;
            DWORD exitCode;
        };
        const Action actions[] = {
            {L"regserver", 0},
            {L"unregserver", 0},
            // A kill cannot set a mutex: it says so; an event it sets.
            {L"kill", holding.stopEventNameAsMutex ? 2u : 0u},
        };
        for (const Action& action : actions) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(action.arguments)));
            e2e::AgentProcess agent(action.arguments);
            ASSERT_TRUE(agent.Started());
            // A box or a wait would keep it far longer than this.
            ASSERT_TRUE(agent.WaitForExit(10000)) << "still running";
            EXPECT_EQ(agent.ExitCode(), action.exitCode);
            if (std::wstring(action.arguments) == L"regserver") {
                EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, kRunValue), expected);
            } else if (std::wstring(action.arguments) == L"unregserver") {
                EXPECT_FALSE(ReadValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValue));
            }
        }
        if (!holding.stopEventNameAsMutex) {
            EXPECT_EQ(::WaitForSingleObject(squatter.Get(), 0), WAIT_OBJECT_0) << "kill set it";
        }
    }
}

TEST_F(Lifetime, KillWithoutAnAgentLeavesNoSignalForALaterStart) {
    EXPECT_EQ(e2e::RunAgent(L"kill"), 0u);
    ::SetLastError(0);
    ScopedKernelHandle left(::OpenEventW(SYNCHRONIZE, FALSE, kStopEventName));
    EXPECT_FALSE(left) << "the event went with the kill process";
    // Rules out other reasons for the failed open, such as denied access or an object of another
    // type under that name.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // What a later agent gets is a new event, not signalled.
    ScopedKernelHandle fresh(::CreateEventW(nullptr, FALSE, FALSE, kStopEventName));
    ASSERT_TRUE(fresh);
    // ERROR_ALREADY_EXISTS here would mean that the call had opened an event still held elsewhere,
    // whose state could be signalled.
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(::WaitForSingleObject(fresh.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// --- The fatal error box ---

TEST_F(Lifetime, AStopEventThatCannotBeHadEndsTheProcessAfterAnErrorBox) {
    // Someone holds the stop event's name with a mutex: the event can be neither opened nor
    // created.
    ScopedKernelHandle squatter(::CreateMutexW(nullptr, FALSE, kStopEventName));
    ASSERT_TRUE(squatter);

    // A start that is to run the agent needs the event; it tells the user (an installer's action
    // does not need it, see above).
    e2e::AgentProcess agent(L"manuell");
    ASSERT_TRUE(agent.Started());
    HWND box = e2e::WaitForMessageBox(agent.Id(), 20000);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    wchar_t caption[128] = {};
    ::GetWindowTextW(box, caption, 128);
    EXPECT_EQ(std::wstring(caption), L"Flinkwerk Agent");
    std::vector<std::wstring> texts = e2e::StaticTexts(box);
    const std::wstring expected =
        L"CMcl Library Win32 Error 0x00000006(6) at ..\\COMBIB\\MCL\\CMclEvent line 65";
    bool shown = false;
    for (const std::wstring& text : texts) {
        shown = shown || text.rfind(expected, 0) == 0;
    }
    EXPECT_TRUE(shown) << "the box does not show the error";

    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(agent.WaitForExit(20000));
    EXPECT_EQ(agent.ExitCode(), 1u);
    EXPECT_EQ(::FindWindowW(FW_WIDE(FW_WINDOW_CLASS), nullptr), nullptr) << "no agent runs";
}

}  // namespace
