// What only the fake can show: several processes in one logon, and the end of a process.
#include <gtest/gtest.h>

#include "platform/fake/kernel_objects_fake.h"

using namespace platform;

namespace {

// Two FakeKernelObjects on one FakeKernelNamespace act as two processes that share names but not
// handles.
TEST(FakeKernelObjects, TheEndOfAProcessClosesItsHandlesAndFreesTheNames) {
    FakeKernelNamespace logon;
    Status error = 0;
    auto first = std::make_unique<FakeKernelObjects>(logon);
    FakeKernelObjects second(logon);
    first->CreateNamedEvent(u"E", false, false, &error);
    first->CreateNamedMutex(u"M", &error);
    KernelHandle shared = second.OpenNamedEvent(u"E", eventaccess::kAllAccess, false, &error);
    ASSERT_TRUE(IsValidKernelHandle(shared));
    // Destroying the object stands for a process that ends without closing anything. E lives on
    // through the second process's handle, while M had no other handle and goes.
    first.reset();
    EXPECT_TRUE(logon.Exists(u"E")) << "the second process still holds it";
    EXPECT_FALSE(logon.Exists(u"M"));
    second.Close(shared);
    EXPECT_FALSE(logon.Exists(u"E"));
    // On Windows, creating a mutex under an existing name also returns a handle, so it is the
    // status that shows the name was free.
    second.CreateNamedMutex(u"M", &error);
    EXPECT_EQ(error, kSuccess) << "the name is free again";
}

TEST(FakeKernelObjects, HandlesBelongToOneProcess) {
    FakeKernelNamespace logon;
    FakeKernelObjects first(logon);
    FakeKernelObjects second(logon);
    Status error = 0;
    KernelHandle event = first.CreateNamedEvent(u"E", false, false, &error);
    KernelHandle own = second.CreateUnnamedEvent(false, false, &error);
    // Equal values are the precondition of this test: with different ones, the polls below would
    // not show that a handle is looked up per process.
    ASSERT_EQ(event, own) << "both processes hand out the same first value";
    EXPECT_TRUE(first.SetEvent(event));
    EXPECT_TRUE(logon.IsSignalled(u"E"));
    EXPECT_EQ(second.Poll(own), waitresult::kTimeout) << "the same value names another object";
    EXPECT_EQ(first.Poll(event), waitresult::kObject0);
}

// The inner block limits the owner's life, and it ends without releasing the mutex. The waiter
// times out while the owner lives, then takes the mutex over and is told once that it was
// abandoned. Its next poll is an ordinary success, because it now owns the mutex itself.
TEST(FakeKernelObjects, AMutexOwnedByAnEndedProcessIsAbandoned) {
    FakeKernelNamespace logon;
    Status error = 0;
    FakeKernelObjects waiter(logon);
    KernelHandle mine = waiter.CreateNamedMutex(u"M", &error);
    {
        FakeKernelObjects owner(logon);
        KernelHandle theirs = owner.CreateNamedMutex(u"M", &error);
        EXPECT_EQ(owner.Poll(theirs), waitresult::kObject0);
        EXPECT_EQ(owner.Poll(theirs), waitresult::kObject0) << "owned already: recursive";
        EXPECT_EQ(waiter.Poll(mine), waitresult::kTimeout);
    }
    EXPECT_EQ(waiter.Poll(mine), waitresult::kAbandoned);
    EXPECT_EQ(waiter.Poll(mine), waitresult::kObject0);
}

}  // namespace
