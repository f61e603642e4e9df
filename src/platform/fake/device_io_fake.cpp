/*
 * Simulates devices driven by control requests, with no real I/O. OpenDevice maps a path to a
 * simulated device under a new handle, and CreateIoRequest supplies the record that tracks a
 * request. IoControl either has the device's Answer reply at once or parks the request in that
 * record and returns kIoPending; WaitIoControl then runs the parked request, and CancelIoControl
 * drops one that hangs. The result stays in the record after completion, so a later wait can fetch
 * it again. Both handles have to be open for all three calls.
 */
#include "platform/fake/device_io_fake.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii.h"

namespace platform {
namespace {

constexpr std::uint32_t kGetDriverInfo = 0x8094206C;
constexpr std::uint32_t kGetDescriptor = 0x80942006;
constexpr std::uint32_t kDriverInfoSize = 12;
constexpr std::uint32_t kDescriptorRequestSize = 8;

bool SamePath(std::u16string_view a, std::u16string_view b) {
    return EqualIgnoringAsciiCase(a, b);
}

void PutWord(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

std::vector<std::uint8_t> SimulatedUsbIoDevice::DeviceDescriptor(std::uint16_t vendor,
                                                                 std::uint16_t product) {
    // The first byte is the total length: these 8 bytes, three words of 2 bytes and the 4 closing
    // bytes make 18. A change in the layout has to change it too.
    std::vector<std::uint8_t> bytes = {18, 1, 0x00, 0x02, 0xFF, 0, 0, 64};
    PutWord(bytes, vendor);
    PutWord(bytes, product);
    PutWord(bytes, 0x0100);                   // bcdDevice
    bytes.insert(bytes.end(), {1, 2, 5, 1});  // strings, configurations
    return bytes;
}

std::vector<std::uint8_t> SimulatedUsbIoDevice::StringDescriptor(std::u16string_view text) {
    // The length byte counts itself, the type byte and two bytes per UTF-16 unit: "AB" gives 6, 3,
    // then 41 00 42 00. One byte can express at most 126 units, since 2 + 2 * 126 is 254.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    for (char16_t c : text) {
        PutWord(bytes, c);
    }
    return bytes;
}

std::vector<std::uint8_t> SimulatedUsbIoDevice::LanguageList(
    std::initializer_list<std::uint16_t> languages) {
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(2 + 2 * languages.size()), 3};
    for (std::uint16_t language : languages) {
        PutWord(bytes, language);
    }
    return bytes;
}

Status SimulatedUsbIoDevice::Answer(std::uint32_t code, const std::uint8_t* in,
                                    std::uint32_t inSize, std::uint8_t* out, std::uint32_t outSize,
                                    std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    UsbIoRequestRecord record{code, {}, outSize};
    if (in != nullptr) {
        record.input.assign(in, in + inSize);
    }
    // Recorded before any check, so refused and failing requests show up in requests as well.
    requests.push_back(record);
    if (out == nullptr && outSize != 0) {
        return kInvalidUserBuffer;
    }

    if (code == kGetDriverInfo) {
        if (driverInfoFailure) {
            return *driverInfoFailure;
        }
        if (outSize < kDriverInfoSize) {
            return kInsufficientBuffer;
        }
        std::memset(out, 0, kDriverInfoSize);
        // The version goes into bytes 0 and 1 and the capabilities into bytes 8 to 11, both low
        // byte first; the memset leaves the rest zero. Version 0x0230 is written as 30 02.
        out[0] = static_cast<std::uint8_t>(interfaceVersion & 0xFF);
        out[1] = static_cast<std::uint8_t>(interfaceVersion >> 8);
        for (int i = 0; i < 4; ++i) {
            out[8 + i] = static_cast<std::uint8_t>(capabilityWord >> (8 * i));
        }
        *bytesReturned = kDriverInfoSize;
        return kSuccess;
    }

    if (code == kGetDescriptor) {
        if (in == nullptr || inSize != kDescriptorRequestSize) {
            return kInvalidParameter;
        }
        // The 8 request bytes hold the recipient in 0 to 3, the descriptor type in 4, the index in
        // 5 and the language in 6 and 7.
        const std::uint32_t recipient =
            in[0] | (in[1] << 8) | (in[2] << 16) | (static_cast<std::uint32_t>(in[3]) << 24);
        if (recipient != 0) {
            return kInvalidParameter;  // only the device itself is simulated
        }
        const std::uint8_t type = in[4];
        const std::uint8_t index = in[5];
        const auto language = static_cast<std::uint16_t>(in[6] | (in[7] << 8));
        // Looked up before the descriptors, so a forced failure wins over a descriptor that
        // exists. The key leaves out the language, so it hits every language of that index.
        auto failure = descriptorFailures.find({type, index});
        if (failure != descriptorFailures.end()) {
            return failure->second;
        }
        const std::vector<std::uint8_t>* descriptor = nullptr;
        if (type == 1 && index == 0) {
            descriptor = &deviceDescriptor;
        } else if (type == 3) {
            auto it = strings.find({index, language});
            if (it != strings.end()) {
                descriptor = &it->second;
            }
        }
        if (descriptor == nullptr) {
            return kGenFailure;
        }
        // A small buffer is no error: the reply is cut to fit, so an 18-byte descriptor read into
        // 8 bytes succeeds with 8 plus overstatedBytes reported.
        const auto count =
            static_cast<std::uint32_t>(std::min<std::size_t>(descriptor->size(), outSize));
        std::copy_n(descriptor->begin(), count, out);
        *bytesReturned = count + overstatedBytes;
        return kSuccess;
    }

    return kInvalidFunction;
}

Status FakeDeviceIo::OpenDevice(std::u16string_view path, DeviceHandle* device) {
    *device = kNoDevice;
    SimulatedUsbIoDevice* found = FindDevice(path);
    if (found == nullptr) {
        return path.empty() ? kPathNotFound : kFileNotFound;
    }
    if (found->openFailure != kSuccess) {
        return found->openFailure;
    }
    *device = nextDevice_++;
    open_[*device] = found;
    return kSuccess;
}

void FakeDeviceIo::CloseDevice(DeviceHandle device) {
    if (open_.erase(device) == 0) {
        ++closeErrors;
    }
}

Status FakeDeviceIo::CreateIoRequest(IoRequestHandle* request) {
    *request = kNoIoRequest;
    if (requestEventFailure != kSuccess) {
        return requestEventFailure;
    }
    *request = nextRequest_++;
    requests_[*request] = Request{};
    return kSuccess;
}

void FakeDeviceIo::CloseIoRequest(IoRequestHandle request) {
    auto it = requests_.find(request);
    // A hanging request has to be cancelled before its record is closed; otherwise the close
    // counts as an error. A known record is removed either way.
    if (it == requests_.end() || (it->second.pending && it->second.pending->hanging)) {
        ++closeErrors;
    }
    if (it != requests_.end()) {
        requests_.erase(it);
    }
}

Status FakeDeviceIo::IoControl(DeviceHandle device, IoRequestHandle request, std::uint32_t code,
                               const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    auto opened = open_.find(device);
    auto pending = requests_.find(request);
    if (opened == open_.end() || pending == requests_.end()) {
        return kInvalidHandle;
    }
    const auto* input = static_cast<const std::uint8_t*>(in);
    auto* output = static_cast<std::uint8_t*>(out);
    SimulatedUsbIoDevice& simulated = *opened->second;
    const bool hanging = std::find(simulated.hangingCodes.begin(), simulated.hangingCodes.end(),
                                   code) != simulated.hangingCodes.end();
    if (simulated.completeLater || hanging) {
        // The input is copied, so the caller may drop it, but the output is kept as a pointer:
        // that buffer must outlive the request, as Answer writes into it from WaitIoControl.
        Pending later{code, {}, output, outSize, hanging};
        if (input != nullptr) {
            later.input.assign(input, input + inSize);
        }
        pending->second.pending = std::move(later);
        return kIoPending;
    }
    Status status = simulated.Answer(code, input, inSize, output, outSize, bytesReturned);
    pending->second.lastResult = std::make_pair(status, *bytesReturned);
    return status;
}

Status FakeDeviceIo::WaitIoControl(DeviceHandle device, IoRequestHandle request,
                                   std::uint32_t milliseconds, std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    // Noted before the handles are checked; the wait that CancelIoControl makes adds a 0 here too.
    waitTimeouts.push_back(milliseconds);
    auto opened = open_.find(device);
    auto it = requests_.find(request);
    if (opened == open_.end() || it == requests_.end()) {
        return kInvalidHandle;
    }
    Request& state = it->second;
    if (state.pending && state.pending->hanging) {
        return kWaitTimeout;
    }
    if (state.pending) {
        Pending& p = *state.pending;
        const std::uint8_t* input = p.input.empty() ? nullptr : p.input.data();
        Status status =
            opened->second->Answer(p.code, input, static_cast<std::uint32_t>(p.input.size()), p.out,
                                   p.outSize, bytesReturned);
        state.lastResult = std::make_pair(status, *bytesReturned);
        // p refers into state.pending, so the reset has to follow the last use of p.
        state.pending.reset();
        return status;
    }
    // Nothing is parked: repeat the stored result, also that of a request IoControl answered at
    // once, without asking the device again.
    if (state.lastResult) {
        *bytesReturned = state.lastResult->second;
        return state.lastResult->first;
    }
    return kInvalidParameter;
}

Status FakeDeviceIo::CancelIoControl(DeviceHandle device, IoRequestHandle request,
                                     std::uint32_t* bytesReturned) {
    *bytesReturned = 0;
    auto opened = open_.find(device);
    auto it = requests_.find(request);
    if (opened == open_.end() || it == requests_.end()) {
        return kInvalidHandle;
    }
    Request& state = it->second;
    // Only a hanging request is really called off, leaving kOperationAborted with 0 bytes for
    // later waits.
    if (state.pending && state.pending->hanging) {
        state.pending.reset();
        ++opened->second->cancelled;
        state.lastResult = std::make_pair(kOperationAborted, 0u);
        return kOperationAborted;
    }
    // A request that can complete does so before the cancellation reaches it.
    return WaitIoControl(device, request, 0, bytesReturned);
}

SimulatedUsbIoDevice& FakeDeviceIo::AddDevice(std::u16string path) {
    // Each device sits behind its own pointer, so the references handed out and the pointers in
    // open_ stay valid when devices_ grows.
    devices_.emplace_back(std::move(path), std::make_unique<SimulatedUsbIoDevice>());
    return *devices_.back().second;
}

SimulatedUsbIoDevice* FakeDeviceIo::FindDevice(std::u16string_view path) {
    for (auto& [devicePath, device] : devices_) {
        if (SamePath(devicePath, path)) {
            return device.get();
        }
    }
    return nullptr;
}

}  // namespace platform
