#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"

namespace {

constexpr wchar_t kSelectionKey[] = FW_WIDE(FW_PROFILE_ROOT "\\Landessprache");

std::optional<std::wstring> ReadSelection() {
    wchar_t text[512] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (::RegGetValueW(HKEY_CURRENT_USER, kSelectionKey, L"DLL", RRF_RT_REG_SZ, nullptr, text,
                       &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(text);
}

void WriteSelection(const std::wstring& fileName) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kSelectionKey, L"DLL", REG_SZ, fileName.c_str(),
                      static_cast<DWORD>((fileName.size() + 1) * sizeof(wchar_t)));
}

// The selected language module is the user's; each test puts it back as it was.
class LanguageStart : public ::testing::Test {
protected:
    void SetUp() override { saved_ = ReadSelection(); }
    void TearDown() override {
        if (saved_) {
            WriteSelection(*saved_);
        } else {
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kSelectionKey, L"DLL");
        }
    }

    // Starts the agent and answers the text of the message box it shows, closing the box.
    std::wstring MessageOfStart(const wchar_t* arguments) {
        e2e::AgentProcess agent(arguments);
        EXPECT_TRUE(agent.Started());
        HWND box = e2e::WaitForMessageBox(agent.Id(), 20000);
        if (!box) {
            return L"(no message box)";
        }
        std::wstring shown;
        for (const std::wstring& text : e2e::StaticTexts(box)) {
            shown += text;
        }
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(agent.WaitForExit(20000)) << "the agent did not end after its message";
        EXPECT_EQ(agent.ExitCode(), 0u);
        return shown;
    }

private:
    std::optional<std::wstring> saved_;
};

TEST_F(LanguageStart, ASelectedModuleThatIsNotInstalledIsReportedAndTheAgentEnds) {
    WriteSelection(L"prg517u_XYZ.dll");
    EXPECT_EQ(MessageOfStart(L"manuell"), L"Could not find prg517u_XYZ.dll");
}

TEST_F(LanguageStart, ASelectionWithAPathIsRefusedUnloaded) {
    // A real module, but named through a path: the agent loads only from its own folder.
    WriteSelection(e2e::BuildFolder() + L"prg517u_DEU.dll");
    EXPECT_EQ(MessageOfStart(L"manuell"),
              L"Could not find " + e2e::BuildFolder() + L"prg517u_DEU.dll");
}

}  // namespace
