/*
 * Checks what mutexes and events must do, through whichever IKernelObjects the backend makes.
 * SetUp makes one such view for each test. Handles are owned either by a local KernelObject or,
 * through Keep, by `kept`, which TearDown empties while `kernel` still exists. Several tests start
 * from a poisoned status or a stale thread error, so that a reported success has to come from the
 * call itself.
 */
#include "contract/kernel_objects_contract.h"

using namespace platform;

void KernelObjectsContract::SetUp() {
    kernel = GetParam().make();
}

void KernelObjectsContract::TearDown() {
    // The kept objects were built on *kernel, so they have to go before it does.
    kept.clear();
}

std::u16string KernelObjectsContract::Name(std::u16string_view suffix) const {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::u16string name = u"FlinkwerkContract-";
    for (char c : test) {
        // The name of a parameterised test contains a slash before the backend's name. In the fake
        // run, Name(u"mutex") called from AWaitAcquiresAFreeMutex therefore ends in
        // "AWaitAcquiresAFreeMutex_Fake-mutex".
        name.push_back(c == '/' ? u'_' : static_cast<char16_t>(c));
    }
    return name + u"-" + std::u16string(suffix);
}

KernelHandle KernelObjectsContract::Keep(KernelHandle handle) {
    // The handle is stored unchecked, so a failed creation lands here too. Tests check the
    // returned value themselves.
    kept.emplace_back(*kernel, handle);
    return handle;
}

TEST_P(KernelObjectsContract, ANamedMutexTellsWhetherItExistedAlready) {
    const std::u16string name = Name(u"mutex");
    Status error = 0xDEADBEEF;
    GetParam().leaveStaleError();
    KernelObject first(*kernel, kernel->CreateNamedMutex(name, &error));
    ASSERT_TRUE(first);
    EXPECT_EQ(error, kSuccess);

    GetParam().leaveStaleError();
    KernelObject second(*kernel, kernel->CreateNamedMutex(name, &error));
    // A name already in use is no failure: the handle is valid, and only the status tells the two
    // cases apart.
    EXPECT_TRUE(second);
    EXPECT_EQ(error, kAlreadyExists);

    // Names are case-sensitive.
    KernelObject other(*kernel, kernel->CreateNamedMutex(Name(u"MUTEX"), &error));
    EXPECT_EQ(error, kSuccess);

    // The object goes with its last handle, and its name is free again.
    first.Reset();
    second.Reset();
    GetParam().leaveStaleError();
    KernelObject again(*kernel, kernel->CreateNamedMutex(name, &error));
    EXPECT_TRUE(again);
    EXPECT_EQ(error, kSuccess);
}

TEST_P(KernelObjectsContract, ANamedEventIsOneObjectForEveryoneWhoOpensIt) {
    const std::u16string name = Name(u"event");
    Status error = 0xDEADBEEF;
    // Opening must not create: before the first creation the name is unknown.
    EXPECT_EQ(kernel->OpenNamedEvent(name, eventaccess::kAllAccess, false, &error), kNoHandle);
    EXPECT_EQ(error, kFileNotFound);

    GetParam().leaveStaleError();
    KernelHandle created = Keep(kernel->CreateNamedEvent(name, false, false, &error));
    ASSERT_TRUE(IsValidKernelHandle(created));
    EXPECT_EQ(error, kSuccess);
    KernelHandle opened =
        Keep(kernel->OpenNamedEvent(name, eventaccess::kAllAccess, false, &error));
    ASSERT_TRUE(IsValidKernelHandle(opened));
    // Two handles to one object have different values, so only the shared signal below can show
    // that they belong together.
    EXPECT_NE(opened, created);

    // Auto-reset: the first look that sees the signal consumes it; a second set before that
    // look adds nothing.
    EXPECT_EQ(kernel->Poll(opened), waitresult::kTimeout);
    EXPECT_TRUE(kernel->SetEvent(created));
    EXPECT_TRUE(kernel->SetEvent(opened));
    // Two sets, one through each handle, leave a single signal. The poll through `opened` uses it
    // up, so the poll through `created` times out.
    EXPECT_EQ(kernel->Poll(opened), waitresult::kObject0);
    EXPECT_EQ(kernel->Poll(created), waitresult::kTimeout);

    // Creating it again opens it and leaves its state alone.
    EXPECT_TRUE(kernel->SetEvent(created));
    KernelHandle again = Keep(kernel->CreateNamedEvent(name, false, false, &error));
    ASSERT_TRUE(IsValidKernelHandle(again));
    EXPECT_EQ(error, kAlreadyExists);
    // The second creation asked for an unsignalled event. Had that been applied, the earlier
    // signal would be lost and this poll would time out.
    EXPECT_EQ(kernel->Poll(again), waitresult::kObject0);
}

TEST_P(KernelObjectsContract, UnnamedEventsAreSeparateObjects) {
    Status error = 0xDEADBEEF;
    KernelHandle first = Keep(kernel->CreateUnnamedEvent(false, false, &error));
    ASSERT_TRUE(IsValidKernelHandle(first));
    KernelHandle second = Keep(kernel->CreateUnnamedEvent(false, false, &error));
    ASSERT_TRUE(IsValidKernelHandle(second));
    EXPECT_TRUE(kernel->SetEvent(first));
    // Polled before `first`, while that signal is still pending; a shared object would answer
    // kObject0 here.
    EXPECT_EQ(kernel->Poll(second), waitresult::kTimeout);
    EXPECT_EQ(kernel->Poll(first), waitresult::kObject0);

    KernelHandle manual = Keep(kernel->CreateUnnamedEvent(true, true, &error));
    EXPECT_EQ(kernel->Poll(manual), waitresult::kObject0);
    // The first poll alone would also pass for an auto-reset event that starts signalled; the
    // second tells them apart.
    EXPECT_EQ(kernel->Poll(manual), waitresult::kObject0) << "manual reset stays signalled";
}

TEST_P(KernelObjectsContract, ANameHeldByTheOtherKindCannotBeUsed) {
    const std::u16string mutexName = Name(u"mutex");
    const std::u16string eventName = Name(u"event");
    Status error = 0;
    ASSERT_TRUE(IsValidKernelHandle(Keep(kernel->CreateNamedMutex(mutexName, &error))));
    ASSERT_TRUE(
        IsValidKernelHandle(Keep(kernel->CreateNamedEvent(eventName, false, false, &error))));

    // Mutexes and events share one set of names, so the clash is checked both ways. The status
    // differs from kFileNotFound and kAlreadyExists, which tells a caller that the name belongs to
    // another kind of object.
    EXPECT_EQ(kernel->OpenNamedEvent(mutexName, eventaccess::kAllAccess, false, &error), kNoHandle);
    EXPECT_EQ(error, kInvalidHandle);
    EXPECT_EQ(kernel->CreateNamedEvent(mutexName, false, false, &error), kNoHandle);
    EXPECT_EQ(error, kInvalidHandle);
    EXPECT_EQ(kernel->CreateNamedMutex(eventName, &error), kNoHandle);
    EXPECT_EQ(error, kInvalidHandle);
}

TEST_P(KernelObjectsContract, AWaitAcquiresAFreeMutex) {
    Status error = 0;
    KernelHandle mutex = Keep(kernel->CreateNamedMutex(Name(u"mutex"), &error));
    EXPECT_EQ(kernel->Poll(mutex), waitresult::kObject0);
    // Both polls run on the same thread, which owns the mutex after the first one. An auto-reset
    // event would time out here.
    EXPECT_EQ(kernel->Poll(mutex), waitresult::kObject0) << "the owner may wait again";
    EXPECT_FALSE(kernel->SetEvent(mutex)) << "a mutex is no event";
}

TEST_P(KernelObjectsContract, NoHandleFailsEveryCall) {
    // The answer is kFailed, not kTimeout, so a bad handle cannot pass for an object that is
    // merely unsignalled.
    EXPECT_EQ(kernel->Poll(kNoHandle), waitresult::kFailed);
    EXPECT_FALSE(kernel->SetEvent(kNoHandle));
}
