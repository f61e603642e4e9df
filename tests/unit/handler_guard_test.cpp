/*
 * Checks RunGuarded, which runs a handler and turns an exception into a message box and the
 * caller's fallback value. The tests pass a box that records what it was asked to show, or one
 * that throws, and compare the returned value and the texts.
 */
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

    // An exception with empty text falls back to a fixed sentence. The box still holds the first
    // message, so this one is at index 1.
    RunGuarded(box, 0, []() -> int { throw std::invalid_argument(""); });
    EXPECT_EQ(box.shown[1].text, u"Encountered an improper argument.");
}

TEST(HandlerGuard, ReportsEveryOtherExceptionAndAnswersTheFallback) {
    struct NotAStdException {};
    platform::FakeMessageBox box;
    EXPECT_EQ(RunGuarded(box, -2, []() -> int { throw std::bad_alloc(); }), -2);
    EXPECT_EQ(RunGuarded(box, -3, []() -> int { throw std::runtime_error("disk gone"); }), -3);
    // This type has no what(), so the general sentence ends with a full stop instead of a detail.
    EXPECT_EQ(RunGuarded(box, -4, []() -> int { throw NotAStdException{}; }), -4);
    ASSERT_EQ(box.shown.size(), 3u);
    // The text of bad_alloc differs between standard libraries, so only the beginning is compared;
    // rfind from position 0 can match nowhere else.
    EXPECT_EQ(box.shown[0].text.rfind(u"The agent could not complete an action: ", 0), 0u);
    EXPECT_EQ(box.shown[1].text, u"The agent could not complete an action: disk gone");
    EXPECT_EQ(box.shown[2].text, u"The agent could not complete an action.");
    for (const platform::ShownMessage& shown : box.shown) {
        EXPECT_EQ(shown.caption, u"Flinkwerk Agent");
    }
}

// The second exception arises while the first is being reported. Both reporting paths, invalid
// argument and general, must swallow it and still return the fallback.
TEST(HandlerGuard, AMessageBoxThatFailsToShowDoesNotLeaveTheBoundary) {
    struct ThrowingBox final : platform::IMessageBox {
        int Show(std::u16string_view, std::u16string_view, std::uint32_t) override {
            throw std::bad_alloc();
        }
    } box;
    EXPECT_EQ(RunGuarded(box, 5, []() -> int { throw std::invalid_argument("x"); }), 5);
    EXPECT_EQ(RunGuarded(box, 6, []() -> int { throw std::logic_error("y"); }), 6);
}
