#pragma once
// Contracts of the ports the launcher works through: the local clock, program start and the
// windows of other programs. Each runs against the fake natively and against the system under
// Wine.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/process_start.h"
#include "platform/target_windows.h"

// Program starts, with command lines for the outcomes the launcher tells apart.
struct ProcessStartRig {
    virtual ~ProcessStartRig() = default;
    virtual platform::IProcessStart& Start() = 0;
    // A program that starts and ends at once, and the full path of that program.
    virtual std::u16string StartsCommand() = 0;
    virtual std::u16string StartsProgram() = 0;
    // The full path of a program file that does not exist, in a folder that does.
    virtual std::u16string MissingFileProgram() = 0;
    // A program file in a folder that exists / that does not exist.
    virtual std::u16string MissingFileCommand() = 0;
    virtual std::u16string MissingFolderCommand() = 0;
    // A file that exists but is no program.
    virtual std::u16string NotAProgramCommand() = 0;
    // Where the system's behaviour differs from Windows, the fake follows Windows.
    virtual bool IsWine() = 0;
};

// Top-level windows that the rig creates and watches.
struct TargetWindowsRig {
    virtual ~TargetWindowsRig() = default;
    virtual platform::ITargetWindows& Windows() = 0;
    // A hidden top-level window of the class, belonging to ProcessId().
    virtual platform::WindowHandle Create(std::u16string_view className) = 0;
    virtual void Minimize(platform::WindowHandle window) = 0;
    virtual void Destroy(platform::WindowHandle window) = 0;
    virtual std::uint32_t ProcessId() = 0;
    // The next message of that number that reached the window, with wParam and lParam.
    virtual std::optional<std::pair<std::uintptr_t, std::intptr_t>> Received(
        platform::WindowHandle window, std::uint32_t message) = 0;
};

struct LaunchPortsBackend {
    const char* name;
    std::function<std::unique_ptr<platform::IClock>()> makeClock;
    std::function<std::unique_ptr<ProcessStartRig>()> makeProcessStart;
    std::function<std::unique_ptr<TargetWindowsRig>()> makeTargetWindows;
};

inline void PrintTo(const LaunchPortsBackend& backend, std::ostream* os) {
    *os << backend.name;
}

inline std::string LaunchPortsBackendName(
    const ::testing::TestParamInfo<LaunchPortsBackend>& info) {
    return info.param.name;
}

class ClockContract : public ::testing::TestWithParam<LaunchPortsBackend> {
protected:
    void SetUp() override { clock = GetParam().makeClock(); }
    std::unique_ptr<platform::IClock> clock;
};

class ProcessStartContract : public ::testing::TestWithParam<LaunchPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeProcessStart();
        ASSERT_NE(rig, nullptr);
    }
    std::unique_ptr<ProcessStartRig> rig;
};

class TargetWindowsContract : public ::testing::TestWithParam<LaunchPortsBackend> {
protected:
    void SetUp() override {
        rig = GetParam().makeTargetWindows();
        ASSERT_NE(rig, nullptr);
    }
    std::unique_ptr<TargetWindowsRig> rig;
};
