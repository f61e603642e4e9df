#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"
#include "fw_identity.h"

TEST(AgentStartup, ExecutableIsBuiltBesideTheTests) {
    EXPECT_NE(::GetFileAttributesW(e2e::AgentPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(AgentStartup, ReportsItsProductIdentityInTheVersionResource) {
    std::wstring path = e2e::AgentPath();
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> data(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, data.data()));
    wchar_t* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                                 reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"Flinkwerk Agent");
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                                 reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"2.00");
    EXPECT_EQ(std::wstring(text), FW_WIDE(FW_VERSION));
    // The numbers that the system compares (file properties, installers) are the same version.
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    constexpr DWORD kMajorMinor = (FW_VERSION_MAJOR << 16) | FW_VERSION_MINOR;
    EXPECT_EQ(fixed->dwFileVersionMS, kMajorMinor);
    EXPECT_EQ(fixed->dwProductVersionMS, kMajorMinor);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
}

TEST(AgentStartup, EmptyCommandLineRunsTheAgentUntilItIsStopped) {
    // No automatic-start value is registered in the test prefix, so a start without switches
    // runs the agent; it keeps running until the stop signal ends it.
    e2e::AgentProcess agent(L"");
    ASSERT_TRUE(agent.Started());
    // Running means its window is up and it is not sitting in an error box, which would keep
    // the process alive as well.
    const std::wstring notRunning = e2e::WaitUntilRunning(agent);
    ASSERT_TRUE(notRunning.empty()) << std::string(notRunning.begin(), notRunning.end());
    EXPECT_EQ(e2e::FindMessageBox(agent.Id()), nullptr);
    EXPECT_EQ(e2e::RunAgent(L"kill"), 0u);
    ASSERT_TRUE(agent.WaitForExit(10000));
    EXPECT_EQ(agent.ExitCode(), 0u);
}
