#pragma once
// What the matches work through, over the fakes: the test's registry and file search, a simulated
// USB world behind the device identities, drives of their own for the looks at a medium, and
// messages for the next match to report.
#include <functional>
#include <utility>
#include <vector>

#include "detect/UsbDeviceLookup.h"
#include "launch/MatchServices.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/volumes_fake.h"
#include "support/usb_world.h"

class FakeMatchServices final : public IMatchServices {
public:
    FakeMatchServices(platform::IRegistry& registry, platform::IFileSearch& files)
        : registry_(registry), files_(files) {}

    platform::IRegistry& Registry() override { return registry_; }
    platform::IFileSearch& Files() override { return files_; }
    CDeviceIdentityParser& Devices() override { return devices; }
    platform::IVolumes& Volumes() override { return volumes; }
    // No time passes: each pause is counted, and `onPause` may change the world meanwhile.
    bool Pause(std::uint32_t milliseconds, std::stop_token stop) override {
        pausedMilliseconds += milliseconds;
        if (onPause) {
            onPause();
        }
        return !stop.stop_requested();
    }
    // Each reading of the clock lets `elapsedPerReading` pass after it.
    std::uint64_t ElapsedMilliseconds() override {
        ++readings;
        if (onReading) {
            onReading();
        }
        return std::exchange(elapsedMilliseconds, elapsedMilliseconds + elapsedPerReading);
    }
    std::vector<ReportedMessage> TakeReports() override { return std::exchange(reports, {}); }
    void ReadyTheChooser() override { ++choosersReadied; }

    UsbWorld usb;
    CUsbDeviceLookup lookup{usb.table, usb.io};
    platform::FakeTextLoader texts;
    CDeviceIdentityParser devices{lookup, texts};
    std::vector<ReportedMessage> reports;
    platform::FakeVolumes volumes;  // the drives as the worker's looks find them
    std::uint64_t pausedMilliseconds = 0;
    std::uint64_t elapsedMilliseconds = 0;
    std::uint64_t elapsedPerReading = 0;
    int readings = 0;
    int choosersReadied = 0;          // calls of ReadyTheChooser
    std::function<void()> onReading;  // runs at each reading, as if meanwhile on the window
    std::function<void()> onPause;

private:
    platform::IRegistry& registry_;
    platform::IFileSearch& files_;
};
