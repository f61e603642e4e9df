/*
 * Tests the queue that shows message boxes one after another. Show only stores the box and posts
 * kShowMessage to the window; the box opens when that message is pumped and OnShowMessage runs.
 * While a box is open, further ones wait, and Close ends the open box together with the waiting
 * ones.
 */
#include "ui/MessageBoxQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/message_box_fake.h"
#include "platform/fake/window_fake.h"

using platform::FakeWindow;

namespace {

class MessageBoxQueueTest : public ::testing::Test {
protected:
    // The posted messages as the window's loop hands them on: the boxes' ones to the queue.
    void Pump() {
        // The message is copied and removed before it is handled, because OnShowMessage may post
        // the next one into the same vector. The loop runs until nothing new arrives.
        while (!window.posted.empty()) {
            const FakeWindow::Posted message = window.posted.front();
            window.posted.erase(window.posted.begin());
            ASSERT_EQ(message.message, CMessageBoxQueue::kShowMessage);
            queue.OnShowMessage();
        }
    }
    std::vector<std::u16string> Shown() const {
        std::vector<std::u16string> texts;
        for (const platform::ShownMessage& box : boxes.shown) {
            texts.push_back(box.text);
        }
        return texts;
    }

    FakeWindow window;
    platform::FakeMessageBox boxes;
    CMessageBoxQueue queue{window, boxes};
};

TEST_F(MessageBoxQueueTest, ABoxOpensFromItsOwnStepWithItsTextCaptionAndStyle) {
    EXPECT_EQ(queue.Show(u"No file: x.exe", u"Flinkwerk Agent", 0x30), 1);
    EXPECT_TRUE(boxes.shown.empty());
    Pump();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"No file: x.exe");
    EXPECT_EQ(boxes.shown[0].caption, u"Flinkwerk Agent");
    EXPECT_EQ(boxes.shown[0].style, 0x30u);
    EXPECT_FALSE(queue.IsOpen());
}

TEST_F(MessageBoxQueueTest, FailuresWhileABoxIsOpenWaitForItAndTheSameTextWaitsOnce) {
    queue.Show(u"first", u"T", 0);
    // The fake calls whileOpen while its box is up, in place of the box's own message loop. The
    // second "second" finds the same text still waiting and is dropped, so three boxes appear, not
    // four.
    boxes.whileOpen = [&](const platform::ShownMessage& box) {
        if (box.text == u"first") {
            queue.Show(u"second", u"T", 0);
            queue.Show(u"third", u"T", 0);
            queue.Show(u"second", u"T", 0);
            // The box's own loop hands the window its messages, the one that shows boxes too.
            queue.OnShowMessage();
            EXPECT_EQ(boxes.open, 1) << "no box on top of the open one";
        }
    };
    Pump();
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"first", u"second", u"third"}));
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST_F(MessageBoxQueueTest, CloseEndsTheOpenBoxAndDropsTheRest) {
    queue.Show(u"first", u"T", 0);
    boxes.whileOpen = [&](const platform::ShownMessage&) {
        queue.Show(u"second", u"T", 0);
        queue.Close();
    };
    Pump();
    EXPECT_EQ(boxes.closeRequests, 1);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"first"});
    // Closing is final: a text handed in afterwards is not shown either.
    queue.Show(u"later", u"T", 0);
    Pump();
    EXPECT_EQ(Shown(), std::vector<std::u16string>{u"first"});
}

TEST_F(MessageBoxQueueTest, AMessageThatSomebodyElsePostsShowsNothingNew) {
    // Nothing is waiting, so the message finds no box to open.
    queue.OnShowMessage();
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
