/*
 * Runs the clock, process start and target window contracts against fakes, all three through one
 * backend value. The process start rig decides beforehand which commands fail, by storing an error
 * under the command's text. The window rig creates windows in its fake and reads posted messages
 * back from the fake's list.
 */
#include "contract/launch_ports_contract.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/target_windows_fake.h"

namespace {

using platform::WindowHandle;

struct FakeProcessStartRig final : ProcessStartRig {
    FakeProcessStartRig() {
        // Virtual calls in a constructor reach this class's own overrides, so the stored keys are
        // the same texts the tests get later. StartsCommand and StartsProgram get no entry.
        start.resultFor[MissingFileCommand()] = platform::kFileNotFound;
        start.resultFor[MissingFolderCommand()] = platform::kPathNotFound;
        start.resultFor[NotAProgramCommand()] = platform::kBadExeFormat;
        // MissingFileProgram and MissingFileCommand return the same text, so this sets the same
        // entry again. It matters once the two differ.
        start.resultFor[MissingFileProgram()] = platform::kFileNotFound;
    }
    platform::IProcessStart& Start() override { return start; }
    std::u16string StartsCommand() override { return u"C:\\bin\\tool.exe /quiet"; }
    std::u16string StartsProgram() override { return u"C:\\bin\\tool.exe"; }
    std::u16string MissingFileProgram() override { return u"C:\\bin\\missing.exe"; }
    std::u16string MissingFileCommand() override { return u"C:\\bin\\missing.exe"; }
    std::u16string MissingFolderCommand() override { return u"C:\\missing\\tool.exe"; }
    std::u16string NotAProgramCommand() override { return u"C:\\bin\\readme.txt"; }
    bool IsWine() override { return false; }

    platform::FakeProcessStart start;
};

struct FakeTargetWindowsRig final : TargetWindowsRig {
    platform::ITargetWindows& Windows() override { return windows; }
    WindowHandle Create(std::u16string_view className) override {
        return windows.Add(std::u16string(className), ProcessId());
    }
    // The result of Window is dereferenced unchecked, so the handle must name a window the fake
    // still holds.
    void Minimize(WindowHandle window) override { windows.Window(window)->minimized = true; }
    void Destroy(WindowHandle window) override { windows.Remove(window); }
    // Create registers its windows under this same number, which lets a test compare a window's
    // process with the rig's.
    std::uint32_t ProcessId() override { return 77; }
    std::optional<std::pair<std::uintptr_t, std::intptr_t>> Received(
        WindowHandle window, std::uint32_t message) override {
        // The first match wins and stays in the list, so asking again gives the same answer.
        for (const auto& posted : windows.posted) {
            if (posted.window == window && posted.message == message) {
                return std::make_pair(posted.wParam, posted.lParam);
            }
        }
        return std::nullopt;
    }

    platform::FakeTargetWindows windows;
};

const LaunchPortsBackend kFake{"Fake", [] { return std::make_unique<platform::FakeClock>(); },
                               [] { return std::make_unique<FakeProcessStartRig>(); },
                               [] { return std::make_unique<FakeTargetWindowsRig>(); }};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, ClockContract, ::testing::Values(kFake), LaunchPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, ProcessStartContract, ::testing::Values(kFake),
                         LaunchPortsBackendName);
INSTANTIATE_TEST_SUITE_P(Fake, TargetWindowsContract, ::testing::Values(kFake),
                         LaunchPortsBackendName);
