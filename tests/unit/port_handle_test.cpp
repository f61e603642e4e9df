// The one owner of the handles that ports give out: whatever way a handle takes between owners,
// the port closes it exactly once, and an owner of none closes nothing.
#include "platform/port_handle.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel_objects.h"

namespace {

struct RecordingPort {
    std::vector<int> closed;
};

struct RecordingTraits : platform::PortHandleTraits<RecordingPort, int, 0> {
    static void Close(RecordingPort& port, int handle) { port.closed.push_back(handle); }
};
using Owner = platform::PortHandle<RecordingTraits>;

TEST(PortHandle, EveryHeldHandleIsClosedOnceWhereverItWent) {
    RecordingPort port;
    {
        Owner first(port, 1);
        Owner second(port, 2);
        Owner moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.Get(), 1);
        second = std::move(moved);  // the handle second held goes
        EXPECT_EQ(port.closed, std::vector<int>{2});
        EXPECT_EQ(second.Get(), 1);

        Owner third(port, 3);
        third.Reset();
        third.Reset();
        EXPECT_FALSE(third);
        Owner none(port, 0);
        Owner empty;
        empty = std::move(none);
    }
    EXPECT_EQ(port.closed, (std::vector<int>{2, 3, 1}));
}

TEST(PortHandle, AKernelObjectHoldsNeitherOfTheSystemsNoneValues) {
    using Traits = platform::KernelObjectTraits;
    EXPECT_FALSE(Traits::IsHeld(platform::kNoHandle));
    EXPECT_FALSE(Traits::IsHeld(platform::kInvalidHandleValue));
    EXPECT_TRUE(Traits::IsHeld(0x44));
}

}  // namespace
