/*
 * Checks that the process information hands back the argument text it was built with, and that its
 * module path agrees with GetModuleFileNameW, once with a buffer that just fits and once with one
 * character less.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/process_info_win32.h"
#include "platform/win32/win32.h"

using namespace platform;

namespace {

TEST(Win32ProcessInfo, AnswersTheArgumentsItWasGiven) {
    EXPECT_EQ(Win32ProcessInfo(L"/UnRegServer kill").CommandLineArguments(), u"/UnRegServer kill");
    EXPECT_EQ(Win32ProcessInfo(nullptr).CommandLineArguments(), u"");
}

TEST(Win32ProcessInfo, ReportsAPathThatDoesNotFitAsCutShort) {
    std::vector<wchar_t> expected(32768);
    DWORD expectedLength = ::GetModuleFileNameW(nullptr, expected.data(), 32768);
    ASSERT_GT(expectedLength, 5u);

    Win32ProcessInfo process(L"");
    std::vector<char16_t> buffer(expectedLength + 1, u'#');
    Status error = 0xDEADBEEF;
    EXPECT_EQ(process.ModuleFileName(buffer.data(), expectedLength + 1, &error), expectedLength);
    EXPECT_EQ(error, kSuccess);
    EXPECT_EQ(std::u16string(buffer.data()), win32::U16(expected.data()));

    // For a path of 40 characters, capacity 41 and capacity 40 both answer 40, so only the error
    // tells a whole path from a cut one.
    error = 0xDEADBEEF;
    EXPECT_EQ(process.ModuleFileName(buffer.data(), expectedLength, &error), expectedLength)
        << "no room for the terminator: the answer is the capacity";
    EXPECT_EQ(error, kInsufficientBuffer);
}

}  // namespace
