#include "contract/device_io_contract.h"

#include <chrono>
#include <future>
#include <thread>

using namespace platform;

namespace {

// Long enough for any request that does complete; a request that never does fails the test
// instead of stopping it.
constexpr std::uint32_t kGenerousWaitMs = 30000;

}  // namespace

TEST_P(DeviceIoContract, AnAbsentDevicePathIsNotFound) {
    for (std::u16string_view path :
         {u"\\\\?\\usb#vid_7c4e&pid_00c8#6&1a2b3c4d&0&2#{70e6da79-30f8-4927-a422-29d2b9d98837}",
          u"\\\\?\\USB#VID_7C4E&PID_00C8#6&1A2B3C4D&0&2#{70E6DA79-30F8-4927-A422-29D2B9D98837}"}) {
        DeviceHandle device = 0x1234;
        EXPECT_EQ(Io().OpenDevice(path, &device), kFileNotFound);
        EXPECT_EQ(device, kNoDevice);
    }
}

TEST_P(DeviceIoContract, AnEmptyPathIsNotAPath) {
    DeviceHandle device = 0x1234;
    EXPECT_EQ(Io().OpenDevice(u"", &device), kPathNotFound);
    EXPECT_EQ(device, kNoDevice);
}

TEST_P(DeviceIoContract, RequestRecordsAreCreatedAndClosed) {
    IoRequestHandle first = kNoIoRequest;
    IoRequestHandle second = kNoIoRequest;
    ASSERT_EQ(Io().CreateIoRequest(&first), kSuccess);
    ASSERT_EQ(Io().CreateIoRequest(&second), kSuccess);
    EXPECT_NE(first, kNoIoRequest);
    EXPECT_NE(second, kNoIoRequest);
    EXPECT_NE(first, second);
    Io().CloseIoRequest(first);
    Io().CloseIoRequest(second);
}

TEST_P(DeviceIoContract, ARequestUnderWayIsWaitedFor) {
    IoRequestHandle request = kNoIoRequest;
    ASSERT_EQ(Io().CreateIoRequest(&request), kSuccess);
    std::uint32_t returned = 0xDEADBEEF;
    ASSERT_EQ(Io().IoControl(rig->Device(), request, rig->Code(), nullptr, 0, rig->Out(),
                             rig->OutSize(), &returned),
              kIoPending);

    rig->Complete();
    EXPECT_EQ(Io().WaitIoControl(rig->Device(), request, kGenerousWaitMs, &returned), kSuccess);
    EXPECT_EQ(returned, rig->CompletedBytes());
    Io().CloseIoRequest(request);
}

// A request that never completes, as with a driver that never answers: the bounded wait gives
// up, and the cancellation ends the request before the record is reused or freed.
TEST_P(DeviceIoContract, ARequestThatNeverCompletesTimesOutAndIsCalledOff) {
    IoRequestHandle request = kNoIoRequest;
    ASSERT_EQ(Io().CreateIoRequest(&request), kSuccess);
    rig->NeverComplete(true);
    std::uint32_t returned = 0xDEADBEEF;
    ASSERT_EQ(Io().IoControl(rig->Device(), request, rig->Code(), nullptr, 0, rig->Out(),
                             rig->OutSize(), &returned),
              kIoPending);

    returned = 0xDEADBEEF;
    EXPECT_EQ(Io().WaitIoControl(rig->Device(), request, 50, &returned), kWaitTimeout);
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(Io().WaitIoControl(rig->Device(), request, 0, &returned), kWaitTimeout)
        << "still under way: a time-out changes nothing";

    returned = 0xDEADBEEF;
    EXPECT_EQ(Io().CancelIoControl(rig->Device(), request, &returned), kOperationAborted);
    EXPECT_EQ(returned, 0u);

    // The record serves the next request, which completes.
    rig->NeverComplete(false);
    ASSERT_EQ(Io().IoControl(rig->Device(), request, rig->Code(), nullptr, 0, rig->Out(),
                             rig->OutSize(), &returned),
              kIoPending);
    rig->Complete();
    EXPECT_EQ(Io().WaitIoControl(rig->Device(), request, kGenerousWaitMs, &returned), kSuccess);
    // Cancelling a request that is done already answers its outcome.
    EXPECT_EQ(Io().CancelIoControl(rig->Device(), request, &returned), kSuccess);
    Io().CloseIoRequest(request);
}

// The program's end, from the window's thread: a wait under way on the worker, whatever its own
// limit, ends as if its time were up, and so does every later wait; the request is then called
// off as after any time-out.
TEST_P(DeviceIoContract, CalledOffWaitsEndAtOnceAsIfTheirTimeWereUp) {
    constexpr std::uint32_t kForever = 0xFFFFFFFF;  // INFINITE
    IoRequestHandle request = kNoIoRequest;
    ASSERT_EQ(Io().CreateIoRequest(&request), kSuccess);
    rig->NeverComplete(true);
    std::uint32_t returned = 0;
    ASSERT_EQ(Io().IoControl(rig->Device(), request, rig->Code(), nullptr, 0, rig->Out(),
                             rig->OutSize(), &returned),
              kIoPending);

    std::promise<Status> outcome;
    std::future<Status> waited = outcome.get_future();
    std::thread waiter([&] {
        std::uint32_t bytes = 0;
        outcome.set_value(Io().WaitIoControl(rig->Device(), request, kForever, &bytes));
    });
    Io().CallOffWaits();
    const bool ended = waited.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!ended) {
        rig->Complete();  // the wait did not end: let it, so that the test can go on
    }
    waiter.join();
    EXPECT_TRUE(ended) << "the wait went on after the call-off";
    EXPECT_EQ(waited.get(), kWaitTimeout);

    std::promise<Status> later;
    std::future<Status> laterWaited = later.get_future();
    std::thread laterWaiter([&] {
        std::uint32_t bytes = 0;
        later.set_value(Io().WaitIoControl(rig->Device(), request, kForever, &bytes));
    });
    const bool laterEnded =
        laterWaited.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!laterEnded) {
        rig->Complete();
    }
    laterWaiter.join();
    EXPECT_TRUE(laterEnded) << "a later wait went on";
    EXPECT_EQ(laterWaited.get(), kWaitTimeout);

    EXPECT_EQ(Io().CancelIoControl(rig->Device(), request, &returned), kOperationAborted);
    Io().CloseIoRequest(request);
}
