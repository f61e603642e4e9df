#pragma once
// In-memory device I/O with simulated USBIO devices: each answers the driver-information request
// with a chosen interface version and the descriptor request with chosen descriptors, and can be
// made to fail any request, to refuse being opened, or to complete its requests only when waited
// for. Devices are opened by path, letter case aside, as the system does.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/device_io.h"

namespace platform {

// One control request as the device received it.
struct UsbIoRequestRecord {
    std::uint32_t code = 0;
    std::vector<std::uint8_t> input;
    std::uint32_t outputSize = 0;
};

class SimulatedUsbIoDevice {
public:
    // Standard USB descriptors in the device's byte order.
    static std::vector<std::uint8_t> DeviceDescriptor(std::uint16_t vendor, std::uint16_t product);
    static std::vector<std::uint8_t> StringDescriptor(std::u16string_view text);
    static std::vector<std::uint8_t> LanguageList(std::initializer_list<std::uint16_t> languages);

    // Driver information: the low 16 bits of the first word are the interface version; the
    // third word carries the capability bits.
    std::uint16_t interfaceVersion = 0x0230;
    std::uint32_t capabilityWord = 0;
    std::optional<Status> driverInfoFailure;

    // Descriptors: the device descriptor (type 1, index 0) and string descriptors (type 3) by
    // index and language. A descriptor the device lacks is refused with kGenFailure, as a stalled
    // request is.
    std::vector<std::uint8_t> deviceDescriptor = DeviceDescriptor(0x7C4E, 0x00C8);
    std::map<std::pair<std::uint8_t, std::uint16_t>, std::vector<std::uint8_t>> strings;
    void SetString(std::uint8_t index, std::uint16_t language, std::vector<std::uint8_t> bytes) {
        strings[{index, language}] = std::move(bytes);
    }
    // Descriptor requests failing with a status, by type and index.
    std::map<std::pair<std::uint8_t, std::uint8_t>, Status> descriptorFailures;

    // A faulty driver: descriptor replies report this many bytes more than they wrote.
    std::uint32_t overstatedBytes = 0;

    Status openFailure = kSuccess;  // OpenDevice fails with this
    bool completeLater = false;     // requests answer kIoPending and complete when waited for
    // Requests with these control codes stay under way until they are called off, as with a
    // driver that never completes them: every wait for them times out.
    std::vector<std::uint32_t> hangingCodes;
    int cancelled = 0;  // requests that CancelIoControl called off

    std::vector<UsbIoRequestRecord> requests;  // every request received, in order

    // Answers one request as the driver would.
    Status Answer(std::uint32_t code, const std::uint8_t* in, std::uint32_t inSize,
                  std::uint8_t* out, std::uint32_t outSize, std::uint32_t* bytesReturned);
};

class FakeDeviceIo final : public IDeviceIo {
public:
    Status OpenDevice(std::u16string_view path, DeviceHandle* device) override;
    void CloseDevice(DeviceHandle device) override;
    Status CreateIoRequest(IoRequestHandle* request) override;
    void CloseIoRequest(IoRequestHandle request) override;
    Status IoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t code,
                     const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                     std::uint32_t* bytesReturned) override;
    Status WaitIoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t milliseconds,
                         std::uint32_t* bytesReturned) override;
    Status CancelIoControl(DeviceHandle device, IoRequestHandle request,
                           std::uint32_t* bytesReturned) override;
    // The fake's waits never block: a request that never completes times out at once anyway.
    void CallOffWaits() override { calledOff = true; }

    // --- Set-up and inspection ---

    // Adds a device reachable at `path`; answers it for changes (valid while the fake lives).
    SimulatedUsbIoDevice& AddDevice(std::u16string path);
    SimulatedUsbIoDevice* FindDevice(std::u16string_view path);

    Status requestEventFailure = kSuccess;  // CreateIoRequest fails with this
    std::size_t OpenDeviceCount() const { return open_.size(); }
    std::size_t OpenRequestCount() const { return requests_.size(); }
    // Closes of handles that were not open, and of request records that a request still uses
    // (which the system would go on writing into).
    int closeErrors = 0;
    std::vector<std::uint32_t> waitTimeouts;  // the limit of every wait, in order
    bool calledOff = false;

private:
    struct Pending {
        std::uint32_t code = 0;
        std::vector<std::uint8_t> input;
        std::uint8_t* out = nullptr;
        std::uint32_t outSize = 0;
        bool hanging = false;
    };
    struct Request {
        std::optional<Pending> pending;
        std::optional<std::pair<Status, std::uint32_t>> lastResult;
    };

    std::vector<std::pair<std::u16string, std::unique_ptr<SimulatedUsbIoDevice>>> devices_;
    std::map<DeviceHandle, SimulatedUsbIoDevice*> open_;
    std::map<IoRequestHandle, Request> requests_;
    DeviceHandle nextDevice_ = 0x300;
    IoRequestHandle nextRequest_ = 0x400;
};

}  // namespace platform
