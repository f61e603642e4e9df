#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/fake/message_box_fake.h"
#include "ui/HandlerGuard.h"

TEST(HandlerGuard, PassesTheHandlersResult) {
    platform::FakeMessageBox box;
    EXPECT_EQ(RunGuarded(box, -1, [] { return 7; }), 7);
    EXPECT_TRUE(box.shown.empty());
}

TEST(HandlerGuard, ReportsAnInvalidArgumentAndAnswersTheFallback) {
    platform::FakeMessageBox box;
    EXPECT_EQ(RunGuarded(box, -1, []() -> int { throw std::invalid_argument("bad index 7"); }), -1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, u"bad index 7");
    EXPECT_EQ(box.shown[0].caption, u"Flinkwerk Agent");
    EXPECT_EQ(box.shown[0].style, 0x30u);  // MB_OK | MB_ICONEXCLAMATION

    RunGuarded(box, 0, []() -> int { throw std::invalid_argument(""); });
    EXPECT_EQ(box.shown[1].text, u"Encountered an improper argument.");
}

TEST(HandlerGuard, LeavesOtherExceptionsAlone) {
    platform::FakeMessageBox box;
    EXPECT_THROW(RunGuarded(box, 0, []() -> int { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_TRUE(box.shown.empty());
}
