// The thread-object library: the text of its error, and the event that becomes the stop event.
#include <gtest/gtest.h>

#include "combib/mcl/MclError.h"
#include "combib/mcl/MclEvent.h"
#include "platform/fake/kernel_objects_fake.h"
#include "support/text.h"

using namespace platform;

namespace {

// The status appears twice, as eight lower-case hex digits with leading zeros and as a signed
// 32-bit number. 0x80070005 has its top bit set and reads 2147942405 - 4294967296 = -2147024891,
// while 0x00abcdef stays positive.
TEST(MclError, TextCarriesStatusInHexAndSignedDecimalWithSourceAndLine) {
    EXPECT_EQ(mcl::FormatMclError(5, 65),
              u"CMcl Library Win32 Error 0x00000005(5) at ..\\COMBIB\\MCL\\CMclEvent line 65\n");
    EXPECT_EQ(mcl::FormatMclError(0x80070005u, 23),
              u"CMcl Library Win32 Error 0x80070005(-2147024891) at ..\\COMBIB\\MCL\\CMclEvent "
              u"line 23\n");
    EXPECT_EQ(
        mcl::FormatMclError(0xABCDEF, 65),
        u"CMcl Library Win32 Error 0x00abcdef(11259375) at ..\\COMBIB\\MCL\\CMclEvent line 65\n");
    try {
        RaiseMclError(6, 65);
        // Reached only if the call comes back; without it a missing throw would let the test pass.
        ADD_FAILURE() << "RaiseMclError returned";
    } catch (const CMclError& error) {
        EXPECT_EQ(error.Status(), 6u);
        EXPECT_EQ(error.Line(), 65);
        EXPECT_EQ(error.Text(), mcl::FormatMclError(6, 65));
        EXPECT_STREQ(
            error.what(),
            "CMcl Library Win32 Error 0x00000006(6) at ..\\COMBIB\\MCL\\CMclEvent line 65\n");
    }
}

TEST(MclEvent, KeepsTheStatusOfTheCallThatGaveItsHandle) {
    FakeKernelNamespace logon;
    FakeKernelObjects process(logon);
    CMclEvent event(process);
    EXPECT_EQ(event.GetStatus(), kSuccess) << "unnamed creation";
    EXPECT_TRUE(IsValidKernelHandle(event.GetHandle()));
    const KernelHandle unnamed = event.GetHandle();
    // Opening is tried before creating. Nobody holds the name yet, so the handle comes from the
    // creation, and its success is the status kept, not the failed opening.
    event.OpenOrCreateStopEvent();
    EXPECT_EQ(event.GetStatus(), kSuccess) << "created: nobody held it";
    EXPECT_NE(event.GetHandle(), unnamed);
    EXPECT_EQ(process.OpenHandleCount(), 1u) << "the unnamed event was closed";

    FakeKernelObjects other(logon);
    CMclEvent opened(other);
    opened.OpenOrCreateStopEvent();
    EXPECT_EQ(opened.GetStatus(), kSuccess) << "opened";

    FakeKernelObjects third(logon);
    CMclEvent created(third);
    // Makes the opening fail although the event exists. The creation then yields a handle to the
    // existing event and reports kAlreadyExists.
    third.FailNext(FakeKernelObjects::Call::kOpenNamedEvent, kAccessDenied);
    created.OpenOrCreateStopEvent();
    EXPECT_EQ(created.GetStatus(), kAlreadyExists) << "the creation found it";

    EXPECT_TRUE(created.Set());
    // The three objects share one event. This poll uses up the single Set, so the next one times
    // out.
    EXPECT_EQ(event.Poll(), waitresult::kObject0);
    EXPECT_EQ(opened.Poll(), waitresult::kTimeout);
}

TEST(MclEvent, DestructionClosesTheHandle) {
    FakeKernelNamespace logon;
    FakeKernelObjects process(logon);
    {
        CMclEvent event(process);
        event.OpenOrCreateStopEvent();
        EXPECT_TRUE(logon.Exists(mcl::kStopEventName));
    }
    EXPECT_EQ(process.OpenHandleCount(), 0u);
    // The name lives only as long as some handle to the event is open.
    EXPECT_FALSE(logon.Exists(mcl::kStopEventName));
}

}  // namespace
