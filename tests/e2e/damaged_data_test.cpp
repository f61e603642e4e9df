// The real agent over registry data that installers, older versions or a damaged hive left
// behind: values of the wrong type, values of 256 KiB, texts without their terminating zero,
// thousands of entries, key names at the registry's length limit and a language catalogue that
// claims 4294967295 entries. The agent must start without a message box, match a medium, show
// its window and keep answering, and leave every value it found as it was (it only completes
// missing values and replaces an unusable "Activ" by 1).
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "support/product_settings.h"
#include "support/window_probe.h"

// After the Windows header, whose types it uses.
#include <dbt.h>

using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kProductKey[] = FW_WIDE(FW_REGISTRY_ROOT);
constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\");
constexpr wchar_t kCatalogueKey[] = FW_WIDE(FW_PROFILE_ROOT "\\Sprachen_DLLs");
constexpr wchar_t kSelectionKey[] = FW_WIDE(FW_PROFILE_ROOT "\\Landessprache");
constexpr wchar_t kMediumRoot[] = L"M:\\";
constexpr DWORD kDriveM = 1u << 12;
constexpr std::size_t kHugeBytes = 256 * 1024;
// Entries an installer may have piled up. Ten thousand take the agent under Wine about as long
// to load as the whole test may take; see RecordProperty "LoadOfManyEntriesMilliseconds".
constexpr int kManyEntries = 10000;

using Bytes = std::vector<BYTE>;

Bytes TextBytes(const std::wstring& text, bool terminated = true) {
    const std::size_t chars = text.size() + (terminated ? 1 : 0);
    Bytes bytes(chars * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

Bytes DwordBytes(DWORD number) {
    Bytes bytes(sizeof number);
    std::memcpy(bytes.data(), &number, sizeof number);
    return bytes;
}

// Writes values of one key as they stand, whatever their type and size.
class KeyWriter {
public:
    explicit KeyWriter(const std::wstring& path) {
        HKEY raw = nullptr;
        created_ = ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                     nullptr, &raw, nullptr) == ERROR_SUCCESS;
        key_.Reset(raw);
    }
    bool Created() const { return created_; }
    KeyWriter& Put(const wchar_t* name, DWORD type, const Bytes& data) {
        ok_ = ok_ && ::RegSetValueExW(key_.Get(), name, 0, type, data.data(),
                                      static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
        return *this;
    }
    KeyWriter& Text(const wchar_t* name, const std::wstring& text) {
        return Put(name, REG_SZ, TextBytes(text));
    }
    bool Ok() const { return created_ && ok_; }

private:
    ScopedRegKey key_;
    bool created_ = false;
    bool ok_ = true;
};

struct Value {
    DWORD type = REG_NONE;
    Bytes data;
    friend bool operator==(const Value&, const Value&) = default;
};
// Every value below a key, by key path and value name.
using Snapshot = std::map<std::pair<std::wstring, std::wstring>, Value>;

void TakeSnapshot(HKEY key, const std::wstring& path, Bytes& data, Snapshot& snapshot) {
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index) {
        DWORD nameChars = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (::RegEnumValueW(key, index, name.data(), &nameChars, nullptr, &type, data.data(),
                            &size) != ERROR_SUCCESS) {
            break;
        }
        snapshot[{path, std::wstring(name.data(), nameChars)}] =
            Value{type, Bytes(data.begin(), data.begin() + size)};
    }
    for (DWORD index = 0;; ++index) {
        DWORD nameChars = static_cast<DWORD>(name.size());
        if (::RegEnumKeyExW(key, index, name.data(), &nameChars, nullptr, nullptr, nullptr,
                            nullptr) != ERROR_SUCCESS) {
            break;
        }
        const std::wstring subkey(name.data(), nameChars);
        HKEY raw = nullptr;
        if (::RegOpenKeyExW(key, subkey.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS) {
            ScopedRegKey child(raw);
            TakeSnapshot(child.Get(), path + L"\\" + subkey, data, snapshot);
        }
    }
}

Snapshot SnapshotOfProduct() {
    Snapshot snapshot;
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &raw) == ERROR_SUCCESS) {
        ScopedRegKey key(raw);
        Bytes data(kHugeBytes + 64);
        TakeSnapshot(key.Get(), kProductKey, data, snapshot);
    }
    return snapshot;
}

bool SendVolume(HWND agent, UINT event) {
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = kDriveM;
    volume.dbcv_flags = DBTF_MEDIA;
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(agent, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume),
                                 SMTO_NORMAL, 120000, &result) != 0;
}

bool Answers(HWND window) {
    DWORD_PTR ignored = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) != 0;
}

int RowCount(HWND agent) {
    return static_cast<int>(::SendMessageW(::GetDlgItem(agent, 1000), LVM_GETITEMCOUNT, 0, 0));
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

class DamagedData : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2EDamagedBackup"};

    void SetUp() override {
        ASSERT_NE(::GetFileAttributesW(kMediumRoot), INVALID_FILE_ATTRIBUTES)
            << "drive M: is not mapped to a folder of the test";
        PutMediumFile(L"data.abc");
    }
    void TearDown() override {
        agent_.reset();
        ::DeleteFileW((std::wstring(kMediumRoot) + L"data.abc").c_str());
    }

    void PutMediumFile(const wchar_t* name) {
        HANDLE file = ::CreateFileW((std::wstring(kMediumRoot) + name).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
    }

    std::unique_ptr<e2e::AgentProcess> agent_;

private:
};

TEST_F(DamagedData, TheAgentStartsMatchesAndAnswersAndKeepsEveryValueItFound) {
    const std::wstring launcher = kLauncherKey;
    const std::wstring huge(kHugeBytes / sizeof(wchar_t) - 1, L'H');  // 256 KiB with its zero

    // Three entries that claim the medium, each damaged in its own way.
    ASSERT_TRUE(KeyWriter(launcher + L"FwNoTerminator")
                    .Put(L"Name", REG_SZ, TextBytes(L"No terminator", false))
                    .Put(L"Prog", REG_SZ, TextBytes(L"x.exe", false))
                    .Put(L"Files", REG_SZ, TextBytes(L"<1>*.abc;", false))
                    .Put(L"Activ", REG_DWORD, DwordBytes(1))
                    .Ok());
    // A name of 256 KiB, and "Activ" as the text "0": four bytes, a number that is not 0.
    ASSERT_TRUE(KeyWriter(launcher + L"FwHugeName")
                    .Text(L"Name", huge)
                    .Text(L"Prog", L"y.exe")
                    .Text(L"Files", L"<1>data.abc;")
                    .Text(L"Devs", L"")
                    .Text(L"Activ", L"0")
                    .Ok());
    // The longest key name the agent keeps: 254 characters.
    ASSERT_TRUE(KeyWriter(launcher + std::wstring(254, L'K'))
                    .Text(L"Name", L"Long key")
                    .Text(L"Prog", L"z.exe")
                    .Text(L"Files", L"<1>*.abc;")
                    .Ok());

    // Entries that claim nothing, or that are not entries at all.
    KeyWriter limit(launcher + std::wstring(255, L'L'));  // the registry's limit
    if (limit.Created()) {
        ASSERT_TRUE(limit.Text(L"Name", L"Longest key")
                        .Text(L"Prog", L"w.exe")
                        .Text(L"Files", L"<1>*.abc;")
                        .Ok());
    }
    RecordProperty("KeyNameOf255CharactersCreated", limit.Created() ? 1 : 0);
    Bytes multi = TextBytes(L"<1>*.zzz;");
    const Bytes second = TextBytes(L"<1>*.abc;");
    multi.insert(multi.end(), second.begin(), second.end());
    multi.insert(multi.end(), {0, 0});
    ASSERT_TRUE(KeyWriter(launcher + L"FwWrongTypes")
                    .Put(L"Name", REG_DWORD, DwordBytes(0x41))
                    .Put(L"Prog", REG_BINARY, Bytes{'p', 0, 'r', 0, 'o', 0, 'g'})
                    .Put(L"Activ", REG_QWORD, Bytes(8, 0x01))
                    .Put(L"Files", REG_MULTI_SZ, multi)
                    .Put(L"Devs", REG_EXPAND_SZ, TextBytes(L"<1>298;"))
                    .Ok());
    Bytes hugeBinary(kHugeBytes);
    for (std::size_t i = 0; i < hugeBinary.size(); ++i) {
        hugeBinary[i] = static_cast<BYTE>(i * 7);
    }
    ASSERT_TRUE(KeyWriter(launcher + L"FwHugeValues")
                    .Text(L"Name", huge)
                    .Text(L"Prog", huge)
                    .Text(L"Files", L"<1>" + std::wstring(kHugeBytes / 2 - 10, L'q') + L".abc;")
                    .Put(L"Devs", REG_BINARY, hugeBinary)
                    .Put(L"Activ", REG_BINARY, hugeBinary)
                    .Ok());
    const auto writing = std::chrono::steady_clock::now();
    for (int i = 0; i < kManyEntries; ++i) {
        wchar_t key[32];
        swprintf(key, 32, L"FwMany%05d", i);
        ASSERT_TRUE(KeyWriter(launcher + key)
                        .Text(L"Name", key)
                        .Text(L"Prog", L"many.exe")
                        .Put(L"Activ", REG_DWORD, DwordBytes(1))
                        .Text(L"Files", L"<1>*.zzz;")
                        .Text(L"Devs", L"")
                        .Ok());
    }
    RecordProperty("WritingManyEntriesMilliseconds", static_cast<int>(MillisecondsSince(writing)));

    // The user's own settings, and a catalogue whose count is damaged.
    ASSERT_TRUE(KeyWriter(launcher + L"FwHealthy")
                    .Text(L"Name", L"Healthy")
                    .Text(L"Prog", L"healthy.exe")
                    .Put(L"Activ", REG_DWORD, DwordBytes(0))
                    .Text(L"Files", L"<1>*.abc;<0>*.xyz;")
                    .Text(L"Devs", L"<1>298;")
                    .Ok());
    ASSERT_TRUE(KeyWriter(kCatalogueKey)
                    .Put(L"Anzahl", REG_DWORD, DwordBytes(0xFFFFFFFFu))
                    .Text(L"Name0", L"Deutsch (meins)")
                    .Ok());
    ASSERT_TRUE(KeyWriter(kSelectionKey).Text(L"DLL", L"prg517u_DEU.dll").Ok());
    ASSERT_TRUE(KeyWriter(std::wstring(kProductKey) + L"\\2.0\\Settings")
                    .Put(L"Autorun", REG_DWORD, DwordBytes(1))
                    .Ok());
    const Snapshot before = SnapshotOfProduct();

    // It starts: its window comes up, and no message box.
    const auto starting = std::chrono::steady_clock::now();
    agent_ = std::make_unique<e2e::AgentProcess>(L"manuell");
    ASSERT_TRUE(agent_->Started());
    HWND window = nullptr;
    ASSERT_TRUE(probe::WaitFor(
        [&] {
            window = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_->Id());
            return (window != nullptr && !::IsWindowVisible(window)) ||
                   e2e::WaitForMessageBox(agent_->Id(), 1) != nullptr || agent_->WaitForExit(0);
        },
        120000))
        << "the agent's window did not come up";
    ASSERT_EQ(e2e::WaitForMessageBox(agent_->Id(), 1), nullptr) << "a message box came up";
    ASSERT_FALSE(agent_->WaitForExit(0)) << "the agent ended";
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Answers(window));
    RecordProperty("StartMilliseconds", static_cast<int>(MillisecondsSince(starting)));
    // Media events within two seconds of the start are taken for the start's own.
    ::Sleep(2100);

    // It matches: the three claiming entries are listed, and the window shows them.
    const auto matching = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendVolume(window, DBT_DEVICEARRIVAL)) << "the agent did not handle the arrival";
    EXPECT_TRUE(Answers(window)) << "the agent stopped answering while it matched";
    // The match runs on the agent's worker: its rows come a moment later.
    EXPECT_TRUE(probe::WaitFor([&] { return RowCount(window) == 3; }, 120000));
    RecordProperty("LoadOfManyEntriesMilliseconds", static_cast<int>(MillisecondsSince(matching)));
    EXPECT_EQ(RowCount(window), 3);
    EXPECT_TRUE(probe::WaitFor([&] { return ::IsWindowVisible(window) != FALSE; }));
    EXPECT_EQ(e2e::WaitForMessageBox(agent_->Id(), 1), nullptr);
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(Answers(window)) << "the agent stopped answering after drawing its rows";

    // A general devices-changed message scans the drives and is handled as well.
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_NORMAL,
                                      120000, &ignored));
    EXPECT_TRUE(Answers(window));

    // The medium goes; the agent is stopped as an uninstaller stops it.
    ::Sleep(2100);
    EXPECT_TRUE(SendVolume(window, DBT_DEVICEREMOVECOMPLETE));
    EXPECT_TRUE(probe::WaitFor([&] { return RowCount(window) == 0; }));
    EXPECT_EQ(e2e::RunAgent(L"kill", 60000), 0u);
    ASSERT_TRUE(agent_->WaitForExit(60000)) << "the agent did not end";
    EXPECT_EQ(agent_->ExitCode(), 0u);

    // Nothing it found is gone or changed, except the two unusable "Activ" values.
    const Snapshot after = SnapshotOfProduct();
    const std::map<std::pair<std::wstring, std::wstring>, Value> expectedChanges = {
        {{launcher.substr(0, launcher.size() - 1) + L"\\FwWrongTypes", L"Activ"},
         Value{REG_DWORD, DwordBytes(1)}},
        {{launcher.substr(0, launcher.size() - 1) + L"\\FwHugeValues", L"Activ"},
         Value{REG_DWORD, DwordBytes(1)}},
    };
    int changed = 0;
    for (const auto& [where, value] : before) {
        auto found = after.find(where);
        ASSERT_NE(found, after.end()) << "gone: " << testing::PrintToString(where.first) << " "
                                      << testing::PrintToString(where.second);
        auto expected = expectedChanges.find(where);
        if (expected != expectedChanges.end()) {
            EXPECT_EQ(found->second, expected->second) << testing::PrintToString(where.first) << " "
                                                       << testing::PrintToString(where.second);
            continue;
        }
        if (!(found->second == value)) {
            ++changed;
            ADD_FAILURE() << "changed: " << testing::PrintToString(where.first) << " "
                          << testing::PrintToString(where.second);
        }
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace
