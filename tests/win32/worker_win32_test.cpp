// The worker on the system: its work runs on one thread of its own; the stop asks the work under
// way to end and waits for it; work that does not end within the wait is left running with what
// it shares, and nothing it uses goes before it ends.
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/window_win32.h"
#include "platform/win32/worker_win32.h"
#include "support/window_probe.h"

using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedWindow;

namespace {

struct WorkerWindow {
    WorkerWindow() {
        handle.Reset(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       nullptr, nullptr));
        window.Attach(handle.Get());
    }
    ScopedWindow handle;
    platform::Win32Window window{::GetModuleHandleW(nullptr)};
};

TEST(WorkerWin32, WorkRunsOnOneThreadOfItsOwn) {
    WorkerWindow owner;
    platform::Win32Worker worker(owner.window, WM_APP + 1);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i) {
        worker.Submit(
            [&](std::stop_token) {
                std::lock_guard<std::mutex> hold(lock);
                threads.insert(std::this_thread::get_id());
                ++ran;
            },
            {});
    }
    ASSERT_TRUE(probe::WaitFor([&] { return ran == 4; }));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_TRUE(worker.Stop(30000));
}

TEST(WorkerWin32, TheThreadEndsAfterAWhileWithoutWorkAndTheNextWorkStartsAnother) {
    WorkerWindow owner;
    platform::Win32Worker worker(owner.window, WM_APP + 1, 100);
    EXPECT_FALSE(worker.HasThread()) << "no thread before the first work";
    std::atomic<int> ran{0};
    std::thread::id first;
    worker.Submit([&](std::stop_token) { first = std::this_thread::get_id(), ++ran; }, {});
    ASSERT_TRUE(probe::WaitFor([&] { return ran == 1; }));
    ASSERT_TRUE(probe::WaitFor([&] { return !worker.HasThread(); }))
        << "the thread ends once it has had nothing to do for its idle time";
    std::thread::id second;
    worker.Submit([&](std::stop_token) { second = std::this_thread::get_id(), ++ran; }, {});
    ASSERT_TRUE(probe::WaitFor([&] { return ran == 2; }));
    EXPECT_NE(second, std::this_thread::get_id());
    EXPECT_TRUE(worker.Stop(30000));
    EXPECT_FALSE(worker.HasThread());
}

TEST(WorkerWin32, TheStopAsksTheWorkUnderWayToEndAndWaitsForIt) {
    WorkerWindow owner;
    platform::Win32Worker worker(owner.window, WM_APP + 1);
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    worker.Submit(
        [&](std::stop_token stop) {
            started = true;
            // A long search that looks at its token between names.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            sawStop = stop.stop_requested();
        },
        {});
    ASSERT_TRUE(probe::WaitFor([&] { return started.load(); }));
    EXPECT_TRUE(worker.Stop(30000));
    EXPECT_TRUE(sawStop);
}

TEST(WorkerWin32, WorkThatOutlastsTheWaitKeepsWhatItSharesUntilItEnds) {
    ScopedKernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> started{false};
    std::atomic<bool> intact{false};
    std::weak_ptr<int> shared;
    {
        WorkerWindow owner;
        auto worker = std::make_unique<platform::Win32Worker>(owner.window, WM_APP + 1);
        auto services = std::make_shared<int>(517);
        shared = services;
        bool completed = false;
        worker->Submit(
            [&started, &intact, &release, services](std::stop_token) {
                started = true;
                // A call that the system does not give back when asked to stop.
                ::WaitForSingleObject(release.Get(), 60000);
                intact = *services == 517;
            },
            [&completed](const std::exception_ptr&) { completed = true; });
        services.reset();
        ASSERT_TRUE(probe::WaitFor([&] { return started.load(); }));
        EXPECT_FALSE(worker->Stop(50)) << "the work is still under way";
        // The worker and the window go; the work goes on with what it shares.
        worker.reset();
        EXPECT_FALSE(shared.expired());
        EXPECT_FALSE(completed);
    }
    ::SetEvent(release.Get());
    EXPECT_TRUE(probe::WaitFor([&] { return shared.expired(); }))
        << "what the work shared went once it ended";
    EXPECT_TRUE(intact);
}

}  // namespace
