/*
 * Checks the clock, the process starter and the access to target windows. The clock tests use
 * bounds and order instead of exact values, so they also hold for a clock that runs in real time.
 * The other tests take commands and windows from a rig, act through the port, and then check what
 * the port or the rig reports.
 */
#include "contract/launch_ports_contract.h"

#include <algorithm>
#include <vector>

#include "support/text.h"

using namespace platform;

namespace {

// Seconds from 1 January 1601 to 1 January 2020 and to 1 January 2100.
constexpr std::int64_t kYear2020 = 13'222'310'400;
// Eighty years after kYear2020, 20 of them leap years: 29,220 days of 86,400 seconds add
// 2,524,608,000.
constexpr std::int64_t kYear2100 = 15'746'918'400;

}  // namespace

TEST_P(ClockContract, CountsSecondsSince1601) {
    const std::int64_t now = clock->LocalSeconds();
    // The bounds catch a wrong epoch or unit. Counted from 1970, 1 January 2020 is only
    // 1,577,836,800, far below the lower bound, while milliseconds since 1601 would exceed the
    // upper one.
    EXPECT_GT(now, kYear2020);
    EXPECT_LT(now, kYear2100);
}

TEST_P(ClockContract, ElapsedTimeNeverGoesBack) {
    std::uint64_t last = clock->ElapsedMilliseconds();
    EXPECT_GT(last, 0u);
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = clock->ElapsedMilliseconds();
        // Equal readings are allowed, since many calls fit into one millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST_P(ProcessStartContract, AStartedProgramHasAProcessId) {
    // The system finds the program in the line, or is told which it is.
    for (const std::u16string& application : {std::u16string(), rig->StartsProgram()}) {
        SCOPED_TRACE(Narrow(application));
        std::uint32_t processId = 0;
        ASSERT_EQ(rig->Start().Start(application, rig->StartsCommand(), &processId), kSuccess);
        EXPECT_NE(processId, 0u);
    }
}

TEST_P(ProcessStartContract, EachFailureHasItsError) {
    struct Case {
        std::u16string application;
        std::u16string commandLine;
        std::vector<Status> errors;  // any of them
    };
    const Case cases[] = {
        {u"", rig->MissingFileCommand(), {kFileNotFound}},
        // Wine answers a missing folder as a missing file.
        {u"", rig->MissingFolderCommand(),
         rig->IsWine() ? std::vector<Status>{kPathNotFound, kFileNotFound}
                       : std::vector<Status>{kPathNotFound}},
        // Windows answers ERROR_BAD_EXE_FORMAT; a start through WinExec would show it as 11.
        {u"", rig->NotAProgramCommand(), {kBadExeFormat, kBadFormat}},
        // The program named decides, not the line that would start another one.
        {rig->MissingFileProgram(), rig->StartsCommand(), {kFileNotFound}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.application + u" | " + c.commandLine));
        // The marker makes a write to the id visible when the start fails.
        std::uint32_t processId = 0xDEADBEEF;
        const Status status = rig->Start().Start(c.application, c.commandLine, &processId);
        // Passes if the status is one of those accepted for the case; the actual status is printed
        // because the iterator comparison would not show it.
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), status), c.errors.end()) << status;
        EXPECT_EQ(processId, 0xDEADBEEF) << "left alone on failure";
    }
}

TEST_P(TargetWindowsContract, FindsATopLevelWindowByItsClassInAnyLetterCase) {
    ITargetWindows& windows = rig->Windows();
    // Shows that a class without a window gives kNoWindow, so the matches below are not just an
    // answer given to any name.
    EXPECT_EQ(windows.FindByClass(u"FwContractNoSuchClass"), kNoWindow);
    const WindowHandle window = rig->Create(u"FwContractTarget");
    ASSERT_NE(window, kNoWindow);
    EXPECT_EQ(windows.FindByClass(u"FwContractTarget"), window);
    EXPECT_EQ(windows.FindByClass(u"fwcontracttarget"), window);
    EXPECT_EQ(windows.ProcessId(window), rig->ProcessId());
    rig->Destroy(window);
    EXPECT_EQ(windows.FindByClass(u"FwContractTarget"), kNoWindow);
    // The old handle value is used on purpose: a window that is gone belongs to process 0.
    EXPECT_EQ(windows.ProcessId(window), 0u);
}

TEST_P(TargetWindowsContract, AWindowWithoutPopupIsItsOwnLastActivePopup) {
    const WindowHandle window = rig->Create(u"FwContractTarget");
    EXPECT_EQ(rig->Windows().LastActivePopup(window), window);
}

TEST_P(TargetWindowsContract, AMinimisedWindowIsRestored) {
    ITargetWindows& windows = rig->Windows();
    const WindowHandle window = rig->Create(u"FwContractTarget");
    // Checked before minimising, so that the later true is known to come from Minimize.
    EXPECT_FALSE(windows.IsMinimized(window));
    rig->Minimize(window);
    EXPECT_TRUE(windows.IsMinimized(window));
    windows.Restore(window);
    EXPECT_FALSE(windows.IsMinimized(window));
}

TEST_P(TargetWindowsContract, PostedMessagesArriveWithTheirParametersAndNotAtAGoneWindow) {
    ITargetWindows& windows = rig->Windows();
    const WindowHandle window = rig->Create(u"FwContractTarget");
    // The two parameters differ, so swapping them would show. 0xC123 is 49,443; cut to a signed
    // 16-bit value it would arrive as -16,093.
    ASSERT_TRUE(windows.Post(window, 0x0401, 0x1234, 0xC123));
    auto received = rig->Received(window, 0x0401);
    // Stops the test here if nothing arrived, because the lines below dereference the optional.
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->first, 0x1234u);
    EXPECT_EQ(received->second, 0xC123);
    rig->Destroy(window);
    EXPECT_FALSE(windows.Post(window, 0x0401, 0x1234, 0xC123));
}
