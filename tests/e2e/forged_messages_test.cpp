// Messages that any program of the desktop can post or send to the running agent, with
// parameters that are no addresses in the agent's process: the agent acts on none of them as on
// an address, and keeps answering. The test prefix has Wine's crash debugger off, so that a crash
// ends the agent instead of holding it with its windows up.
#include <string>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"
#include "support/product_settings.h"
#include "support/window_probe.h"

#include <dbt.h>
#include <shlobj.h>

namespace {

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

constexpr UINT kShellMediaMessage = WM_USER + 88;
constexpr UINT kTrayCallback = WM_USER + 1;
constexpr UINT kTrayIconId = 100;
// No address in any process the test can think of.
constexpr LPARAM kNoAddress = 0x1234;

struct Forged {
    const char* what;
    bool toList;  // the candidate list control instead of the main window
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

constexpr WPARAM kBringToFront = 32820;
constexpr WPARAM kSendToBack = 32771;

class ForgedMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(agent_.Started());
        const std::wstring notRunning = e2e::WaitUntilRunning(agent_);
        ASSERT_TRUE(notRunning.empty()) << Narrow(notRunning);
        // Initialised once its icon is in place.
        ASSERT_TRUE(probe::WaitFor([&] {
            window_ = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent_.Id());
            return window_ != nullptr && probe::TrayIconExists(window_, kTrayIconId);
        }));
        // The chooser's list comes with the first chooser: the tray menu's "bring to front"
        // shows it, its "send to back" hides it again.
        DWORD_PTR ignored = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_COMMAND, kBringToFront, 0, SMTO_NORMAL, 10000,
                                          &ignored));
        list_ = ::GetDlgItem(window_, 1000);
        ASSERT_NE(list_, nullptr);
        ASSERT_TRUE(::SendMessageTimeoutW(window_, WM_COMMAND, kSendToBack, 0, SMTO_NORMAL, 10000,
                                          &ignored));
        ASSERT_TRUE(probe::WaitFor([&] { return !::IsWindowVisible(window_); }));
    }
    void TearDown() override {
        if (!agent_.WaitForExit(0)) {
            EXPECT_EQ(e2e::RunAgent(L"kill"), 0u);
            EXPECT_TRUE(agent_.WaitForExit(15000));
        }
    }

    // Whether the agent is still there and handles a message.
    bool Answers() {
        DWORD_PTR result = 0;
        return !agent_.WaitForExit(0) &&
               ::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
    }

    e2e::ProductSettingsAside settings_{L"Software\\FlinkwerkE2EForgedBackup"};
    e2e::AgentProcess agent_{L"manuell"};
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(ForgedMessages, PostedOrSentWithParametersThatAreNoAddressesLeaveTheAgentAnswering) {
    const auto agentProcess = static_cast<LPARAM>(agent_.Id());
    const Forged forged[] = {
        // The shell's media message in the old delivery form (an item pair's address in wParam),
        // and with a handle that the shell never gave, for the agent's own process.
        {"shell media message, item pair", false, kShellMediaMessage, 1, SHCNE_MEDIAINSERTED},
        {"shell media message, made-up handle", false, kShellMediaMessage, 0x1234, agentProcess},
        {"WM_NOTIFY", false, WM_NOTIFY, 1000, kNoAddress},
        {"WM_NOTIFY to the list", true, WM_NOTIFY, 0, kNoAddress},
        {"WM_DPICHANGED", false, WM_DPICHANGED, MAKEWPARAM(144, 144), kNoAddress},
        {"WM_DRAWITEM", false, WM_DRAWITEM, 1000, kNoAddress},
        {"WM_MEASUREITEM", false, WM_MEASUREITEM, 1000, kNoAddress},
        {"WM_DEVICECHANGE arrival", false, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, kNoAddress},
        {"WM_DEVICECHANGE devices changed", false, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED,
         kNoAddress},
    };
    // Posted, the system refuses some of them (it posts no records); the others wait in the
    // agent's queue, followed by a click on the agent's icon. The agent takes posted messages in
    // order: once its menu is open, it has handled every one of them, or refused it.
    std::string posted;
    for (const Forged& message : forged) {
        ::PostMessageW(message.toList ? list_ : window_, message.message, message.wParam,
                       message.lParam);
        posted += std::string(posted.empty() ? "" : ", ") + message.what;
    }
    ASSERT_TRUE(::PostMessageW(window_, kTrayCallback, kTrayIconId, WM_RBUTTONDOWN));
    HWND menu = nullptr;
    EXPECT_TRUE(probe::WaitFor([&] {
        return (menu = probe::OpenPopupMenu(agent_.Id())) != nullptr;
    })) << "the menu did not open";
    ASSERT_TRUE(Answers()) << "the agent ended after the posted " << posted;
    probe::PressKey(menu, VK_ESCAPE);
    EXPECT_TRUE(probe::WaitFor([&] { return probe::OpenPopupMenu(agent_.Id()) == nullptr; }));

    for (const Forged& message : forged) {
        DWORD_PTR result = 0;
        // The system may refuse to send one across processes; then it never arrives.
        ::SendMessageTimeoutW(message.toList ? list_ : window_, message.message, message.wParam,
                              message.lParam, SMTO_ABORTIFHUNG, 10000, &result);
        ASSERT_TRUE(Answers()) << "the agent ended after a sent " << message.what;
    }
    EXPECT_EQ(e2e::FindMessageBox(agent_.Id()), nullptr) << "the agent reported a failure";
}

}  // namespace
