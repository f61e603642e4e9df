/*
 * Runs the device I/O contract against a simulated USB device. The rig adds the device to the
 * fake, opens it on construction and closes it on destruction, so it can offer an open handle, one
 * request code and a 12-byte output buffer. Requests are set to complete later, and NeverComplete
 * switches that one code between answering and hanging.
 */
#include <array>

#include "contract/device_io_contract.h"
#include "platform/fake/device_io_fake.h"

namespace {

// A simulated device whose requests complete when they are waited for; the driver information
// request is the one held under way.
struct FakeDeviceIoRig final : DeviceIoRig {
    static constexpr char16_t kPath[] = u"\\\\?\\usb#vid_7c4e&pid_00c8#contract#{x}";
    static constexpr std::uint32_t kDriverInfoRequest = 0x8094206C;

    FakeDeviceIoRig() : simulated(io.AddDevice(kPath)) {
        simulated.completeLater = true;
        // Runs after the member initialisers, so the handle written here replaces the kNoDevice
        // default.
        io.OpenDevice(kPath, &device);
    }
    ~FakeDeviceIoRig() override { io.CloseDevice(device); }

    platform::IDeviceIo& Io() override { return io; }
    platform::DeviceHandle Device() override { return device; }
    std::uint32_t Code() override { return kDriverInfoRequest; }
    void* Out() override { return out.data(); }
    std::uint32_t OutSize() override { return static_cast<std::uint32_t>(out.size()); }
    std::uint32_t CompletedBytes() override { return static_cast<std::uint32_t>(out.size()); }
    void NeverComplete(bool never) override {
        // Clearing first keeps the code from being listed twice and is all that `false` has to do.
        simulated.hangingCodes.clear();
        if (never) {
            simulated.hangingCodes.push_back(kDriverInfoRequest);
        }
    }
    void Complete() override {}  // the device answers when the request is waited for

    // Must stay declared before `simulated`, whose initialiser calls AddDevice on it: members are
    // initialised in declaration order.
    platform::FakeDeviceIo io;
    platform::SimulatedUsbIoDevice& simulated;
    platform::DeviceHandle device = platform::kNoDevice;
    std::array<std::uint8_t, 12> out{};
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, DeviceIoContract,
                         ::testing::Values(DeviceIoBackend{
                             "Fake", [] { return std::make_unique<FakeDeviceIoRig>(); }}),
                         DeviceIoBackendName);
