/*
 * Turns the lParam of a device-change message into a DeviceBroadcast in two steps.
 * BroadcastRecordAt decides by the event code whether there is a record and spans it by its own
 * size field. DecodeDeviceBroadcast then reads fields at fixed offsets, each layout only after a
 * size check; a record too short for its layout keeps the kind kTruncated.
 */
#include "detect/DeviceBroadcast.h"

#include <cstring>

namespace {

// Copies the bytes because a record need not be aligned for T. The caller must already have
// checked that offset plus the size of T lies within the record.
template <typename T>
T ReadAt(std::span<const std::byte> record, std::size_t offset) {
    T value{};
    std::memcpy(&value, record.data() + offset, sizeof value);
    return value;
}

}  // namespace

bool EventCarriesRecord(std::uint32_t event) {
    return (event >= dbt::kDeviceArrival && event <= dbt::kTypeSpecific) ||
           event == dbt::kCustomEvent;
}

std::optional<std::span<const std::byte>> BroadcastRecordAt(std::uint32_t event,
                                                            const void* lParam) {
    if (!EventCarriesRecord(event) || lParam == nullptr) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const std::byte*>(lParam);
    std::uint32_t size = 0;
    std::memcpy(&size, bytes, sizeof size);
    return std::span<const std::byte>(bytes, size);
}

DeviceBroadcast DecodeDeviceBroadcast(std::span<const std::byte> record) {
    DeviceBroadcast decoded;
    if (record.size() < dbt::kHeaderSize) {
        return decoded;
    }
    decoded.deviceType = ReadAt<std::uint32_t>(record, 4);
    switch (decoded.deviceType) {
        case dbt::kDevTypVolume:
            if (record.size() >= dbt::kVolumeFixedSize) {
                decoded.kind = DeviceBroadcast::Kind::kVolume;
                decoded.unitMask = ReadAt<std::uint32_t>(record, 12);
                decoded.flags = ReadAt<std::uint16_t>(record, 16);
            }
            break;
        case dbt::kDevTypDeviceInterface:
            if (record.size() >= dbt::kInterfaceNameOffset) {
                decoded.kind = DeviceBroadcast::Kind::kDeviceInterface;
                // The bound drops an odd last byte: of 31 bytes, only the character at 28 is read.
                for (std::size_t at = dbt::kInterfaceNameOffset; at + 2 <= record.size(); at += 2) {
                    const auto c = ReadAt<char16_t>(record, at);
                    if (c == u'\0') {
                        break;
                    }
                    decoded.interfacePath.push_back(c);
                }
            }
            break;
        default:
            decoded.kind = DeviceBroadcast::Kind::kOther;
            break;
    }
    return decoded;
}
