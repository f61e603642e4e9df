#pragma once
// What the matches work through, over the fakes: the test's registry and file search, a simulated
// USB world behind the device identities, and messages for the next match to report.
#include <utility>
#include <vector>

#include "detect/UsbDeviceLookup.h"
#include "launch/MatchServices.h"
#include "platform/fake/text_loader_fake.h"
#include "support/usb_world.h"

class FakeMatchServices final : public IMatchServices {
public:
    FakeMatchServices(platform::IRegistry& registry, platform::IFileSearch& files)
        : registry_(registry), files_(files) {}

    platform::IRegistry& Registry() override { return registry_; }
    platform::IFileSearch& Files() override { return files_; }
    CDeviceIdentityParser& Devices() override { return devices; }
    std::vector<ReportedMessage> TakeReports() override { return std::exchange(reports, {}); }

    UsbWorld usb;
    CUsbDeviceLookup lookup{usb.table, usb.io};
    platform::FakeTextLoader texts;
    CDeviceIdentityParser devices{lookup, texts};
    std::vector<ReportedMessage> reports;

private:
    platform::IRegistry& registry_;
    platform::IFileSearch& files_;
};
