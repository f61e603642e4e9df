#include <vector>

#include <gtest/gtest.h>

#include "e2e/agent_process.h"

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
}

TEST(AgentStartup, EmptyCommandLineStartsAndEndsCleanly) {
    EXPECT_EQ(e2e::RunAgent(L""), 0u);
}
