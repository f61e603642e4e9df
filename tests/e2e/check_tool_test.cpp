// The vendors' check tool from outside: the real prg517u-check.exe against real registry entries
// (both parts) and a real folder with files, its output redirected to a file as a script would
// do, and its JSON document read back.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "support/json_value.h"
#include "support/product_settings.h"
#include "support/text.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

namespace {

constexpr wchar_t kLauncherKey[] = FW_WIDE(FW_REGISTRY_ROOT "\\");
// The machine part is not backed up: the test writes only keys of its own there.
constexpr wchar_t kMachineKey[] = L"FwCheckE2EViewer";

std::u16string U16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string FromUtf8(const std::string& bytes) {
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                          static_cast<int>(bytes.size()), text.data(), length);
    return U16(text);
}

struct ToolRun {
    DWORD exitCode = 0xFFFFFFFFu;
    std::string out;  // the bytes written to standard output
};

// Runs the tool with its standard output and error redirected to files.
ToolRun RunTool(const std::wstring& arguments) {
    const std::wstring folder = e2e::BuildFolder();
    // A file per run: the console host that Wine starts beside a console program may hold the
    // handles it inherited for a moment after the program ended.
    static int runs = 0;
    const std::wstring stem = folder + L"..\\check-e2e-" + std::to_wstring(++runs);
    const std::wstring outPath = stem + L"-out.txt";
    const std::wstring errPath = stem + L"-err.txt";
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    ScopedKernelHandle out(::CreateFileW(outPath.c_str(), GENERIC_WRITE, kShareAll, &inherit,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ScopedKernelHandle err(::CreateFileW(errPath.c_str(), GENERIC_WRITE, kShareAll, &inherit,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ToolRun run;
    if (!out || !err) {
        run.out = "cannot create the output files: error " + std::to_string(::GetLastError());
        return run;
    }
    std::wstring commandLine = L"\"" + folder + L"prg517u-check.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.Get();
    startup.hStdError = err.Get();
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                          nullptr, folder.c_str(), &startup, &info)) {
        run.out = "cannot start the tool: error " + std::to_string(::GetLastError());
        return run;
    }
    ScopedKernelHandle process(info.hProcess);
    ::CloseHandle(info.hThread);
    if (::WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 99);
        run.exitCode = 0xFFFFFFFEu;
        return run;
    }
    ::GetExitCodeProcess(process.Get(), &run.exitCode);
    out.Reset();
    err.Reset();
    std::ifstream file(outPath.c_str(), std::ios::binary);
    run.out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return run;
}

void PutText(HKEY key, const wchar_t* name, const std::wstring& value) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// A launcher entry as an installer writes it; no "Activ" when `active` is empty.
bool PutEntry(HKEY root, const std::wstring& key, const std::wstring& name,
              const std::wstring& files, const std::wstring& devs = L"",
              std::optional<DWORD> active = 1) {
    HKEY raw = nullptr;
    if (::RegCreateKeyExW(root, (kLauncherKey + key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &raw, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey entry(raw);
    PutText(entry.Get(), L"Name", name);
    PutText(entry.Get(), L"Prog", L"C:\\windows\\notepad.exe /tray");
    PutText(entry.Get(), L"Files", files);
    PutText(entry.Get(), L"Devs", devs);
    if (active) {
        ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&*active), sizeof *active);
    }
    return true;
}

bool HasValue(HKEY root, const std::wstring& key, const wchar_t* name) {
    return ::RegGetValueW(root, (kLauncherKey + key).c_str(), name, RRF_RT_ANY, nullptr, nullptr,
                          nullptr) == ERROR_SUCCESS;
}

const JsonValue* FindByKey(const JsonValue& array, const std::u16string& key) {
    for (const JsonValue& item : array.Items()) {
        if (item[u"key"].String() == key) {
            return &item;
        }
    }
    return nullptr;
}

// The user part starts empty and is put back afterwards; the machine part gets one entry of
// the test's own, removed afterwards.
class CheckTool : public ::testing::Test {
protected:
    // Declared first, so that it goes last: the user's settings come back after everything else.
    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2ECheckBackup"};

    void SetUp() override {
        medium_ = e2e::BuildFolder() + L"..\\check-e2e-medium";
        ::CreateDirectoryW(medium_.c_str(), nullptr);
    }
    void TearDown() override {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (kLauncherKey + std::wstring(kMachineKey)).c_str());
        for (const std::wstring& file : files_) {
            ::DeleteFileW(file.c_str());
        }
        ::RemoveDirectoryW(medium_.c_str());
    }

    void AddFile(const std::wstring& name) {
        const std::wstring path = medium_ + L"\\" + name;
        ScopedKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid()) << "cannot create the medium's file";
        files_.push_back(path);
    }

    // Runs the tool and reads its JSON document.
    JsonValue Json(const std::wstring& arguments, DWORD expectedExit) {
        const ToolRun run = RunTool(L"--json " + arguments);
        EXPECT_EQ(run.exitCode, expectedExit) << run.out;
        std::optional<JsonValue> json = JsonReader::Parse(FromUtf8(run.out));
        EXPECT_TRUE(json.has_value()) << run.out;
        return json.value_or(JsonValue{});
    }

    std::wstring medium_;
    std::vector<std::wstring> files_;
};

}  // namespace

TEST_F(CheckTool, ExplainsAFolderThroughTheAgentsOwnMatcher) {
    // The machine's entry, replaced by the user's copy of the same key.
    ASSERT_TRUE(PutEntry(HKEY_LOCAL_MACHINE, kMachineKey, L"Viewer (machine)", L"<1>*.png;"));
    ASSERT_TRUE(PutEntry(HKEY_CURRENT_USER, kMachineKey, L"Viewer", L"<1>*.jpg<&>x.txt;"));
    // An entry without "Activ": the agent's load would add it, the tool must not.
    ASSERT_TRUE(PutEntry(HKEY_CURRENT_USER, L"FwCheckPlayer", L"Player", L"<1>*.mp3;", L"", {}));
    AddFile(L"\u5199\u771f.jpg");
    AddFile(L"\u5199\u771f.txt");
    AddFile(L"other.jpg");
    AddFile(L"song.MP3");

    const JsonValue json = Json(L"\"" + medium_ + L"\"", 0);
    EXPECT_EQ(json[u"root"].String(), U16(medium_) + u"\\");
    const JsonValue* viewer = FindByKey(json[u"entries"], U16(kMachineKey));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ((*viewer)[u"origin"].String(), u"user-over-machine");
    EXPECT_EQ((*viewer)[u"name"].String(), u"Viewer");
    const JsonValue* player = FindByKey(json[u"entries"], u"FwCheckPlayer");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ((*player)[u"origin"].String(), u"user");
    EXPECT_TRUE((*player)[u"active"].Bool());
    const JsonValue& song = (*player)[u"files"][0][u"alternatives"][0][u"names"][0];
    EXPECT_EQ(song[u"name"].String(), u"song.MP3");
    EXPECT_EQ(song[u"verdict"].String(), u"extension-case");

    // Every name the real search returned, with its verdict.
    std::vector<std::u16string> verdicts;
    for (const JsonValue& name : (*viewer)[u"files"][0][u"alternatives"][0][u"names"].Items()) {
        verdicts.push_back(name[u"name"].String() + u":" + name[u"verdict"].String());
    }
    std::sort(verdicts.begin(), verdicts.end());
    EXPECT_EQ(verdicts, (std::vector<std::u16string>{u"other.jpg:companion-missing",
                                                     u"\u5199\u771f.jpg:taken"}));

    ASSERT_EQ(json[u"candidates"].Items().size(), 1u);
    EXPECT_EQ(json[u"candidates"][0][u"command"].String(),
              u"[open(\"" + U16(medium_) + u"\\\u5199\u771f.jpg\")]");
    EXPECT_EQ(json[u"decision"].String(), u"launch");
    EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, L"FwCheckPlayer", L"Activ"));
}

TEST_F(CheckTool, ExplainsADeviceByItsPath) {
    ASSERT_TRUE(PutEntry(HKEY_CURRENT_USER, L"FwCheckLogger", L"Logger", L"", L"<1>0200;<1>200;"));
    const std::wstring path =
        L"\\\\?\\usb#vid_7c4e&pid_00c8#6&1a2b3c4d&0&2#{70e6da79-30f8-4927-a422-29d2b9d98837}";
    const JsonValue json = Json(L"--device \"" + path + L"\"", 0);
    EXPECT_EQ(json[u"device"][u"source"].String(), u"path");
    EXPECT_EQ(json[u"device"][u"key"].String(), u"200");
    const JsonValue* logger = FindByKey(json[u"entries"], u"FwCheckLogger");
    ASSERT_NE(logger, nullptr);
    EXPECT_FALSE((*logger)[u"devs"][0][u"namesDevice"].Bool());
    EXPECT_TRUE((*logger)[u"devs"][1][u"namesDevice"].Bool());
    ASSERT_EQ(json[u"candidates"].Items().size(), 1u);
    EXPECT_EQ(json[u"candidates"][0][u"command"].String(),
              u"[usbconnect(\"\t" + json[u"device"][u"matchedPath"].String() + u"\")]");
}

TEST_F(CheckTool, LintFindsFaultsAndWritesUtf8Text) {
    ASSERT_TRUE(PutEntry(HKEY_CURRENT_USER, L"FwCheck\u00c4rger", L"\u00c4rger",
                         L"<1>*.abc;<2>*.def;<1>a.x<|>x;", L"<1>0298;"));
    const JsonValue json = Json(L"--lint", 1);
    std::vector<std::u16string> codes;
    for (const JsonValue& finding : json[u"findings"].Items()) {
        if (finding[u"key"].String() == u"FwCheck\u00c4rger") {
            codes.push_back(finding[u"code"].String());
        }
    }
    EXPECT_EQ(codes,
              (std::vector<std::u16string>{u"dropped-element", u"final-alternative-never-searched",
                                           u"device-key-leading-zero"}))
        << Narrow(codes.empty() ? u"" : codes.front());

    // Without --json the same findings as text, in UTF-8 with CR LF line ends.
    const ToolRun text = RunTool(L"--lint");
    EXPECT_EQ(text.exitCode, 1u);
    EXPECT_NE(text.out.find("dropped-element: user \"FwCheck\xC3\x84rger\" Files"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\r\n"), std::string::npos);
}

TEST_F(CheckTool, BadUsageEndsWithTwoAndHelpGoesToStandardOutput) {
    EXPECT_EQ(RunTool(L"").exitCode, 2u);
    const JsonValue json = Json(L"--device", 2);
    EXPECT_EQ(json[u"exitCode"].Number(), 2);
    // --json after --device is an option, not the device's path.
    const ToolRun noPath = RunTool(L"--device --json");
    EXPECT_EQ(noPath.exitCode, 2u);
    const ToolRun help = RunTool(L"--help");
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(help.out.rfind("usage: prg517u-check", 0), 0u) << help.out;
    const ToolRun version = RunTool(L"--version");
    EXPECT_EQ(version.exitCode, 0u);
    EXPECT_EQ(version.out.rfind("prg517u-check ", 0), 0u) << version.out;
}
