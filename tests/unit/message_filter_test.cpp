#include <cstdint>

#include <gtest/gtest.h>

#include "ui/MessageFilter.h"

namespace {

using ui::Arrival;

TEST(MessageFilter, MessagesOnlyTheWindowsOwnThreadSendsAreActedOnOnlyFromThatThread) {
    struct Case {
        std::uint32_t message;
        const char* name;
        bool ownThreadOnly;
    };
    const Case cases[] = {
        {0x002B, "WM_DRAWITEM", true},
        {0x002C, "WM_MEASUREITEM", true},
        {0x004E, "WM_NOTIFY", true},
        {0x02E0, "WM_DPICHANGED", true},
        // The window's own creation and end: never posted, never sent by another thread.
        {0x0001, "WM_CREATE", true},
        {0x0002, "WM_DESTROY", true},
        {0x0082, "WM_NCDESTROY", true},
        {0x0110, "WM_INITDIALOG", true},
        // The system sends it from other threads and processes; its records are size-checked.
        {0x0219, "WM_DEVICECHANGE", false},
        // The shell's media message, read only through the shell's lock.
        {0x0458, "shell media message", false},
        // Numbers only: commands, timers, the tray icon's callback, a target's acknowledgement.
        {0x0111, "WM_COMMAND", false},
        {0x0113, "WM_TIMER", false},
        {0x0010, "WM_CLOSE", false},
        {0x0401, "tray callback", false},
        {0x0402, "acknowledgement", false},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ui::MayActOn(c.message, Arrival::kSentByOwnThread)) << c.name;
        EXPECT_EQ(ui::MayActOn(c.message, Arrival::kPosted), !c.ownThreadOnly) << c.name;
        EXPECT_EQ(ui::MayActOn(c.message, Arrival::kSentByOtherThread), !c.ownThreadOnly) << c.name;
    }
}

}  // namespace
