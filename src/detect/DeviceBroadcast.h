#pragma once
// The records that WM_DEVICECHANGE carries. They come from other processes (any program may
// broadcast one), so nothing in them is trusted: each layout is read only when the record's own
// size covers its fixed part, and an interface path only up to the record's end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dbt {
inline constexpr std::uint32_t kDevNodesChanged = 0x0007;   // DBT_DEVNODES_CHANGED
inline constexpr std::uint32_t kDeviceArrival = 0x8000;     // DBT_DEVICEARRIVAL
inline constexpr std::uint32_t kQueryRemove = 0x8001;       // DBT_DEVICEQUERYREMOVE
inline constexpr std::uint32_t kRemovePending = 0x8003;     // DBT_DEVICEREMOVEPENDING
inline constexpr std::uint32_t kRemoveComplete = 0x8004;    // DBT_DEVICEREMOVECOMPLETE
inline constexpr std::uint32_t kTypeSpecific = 0x8005;      // DBT_DEVICETYPESPECIFIC
inline constexpr std::uint32_t kCustomEvent = 0x8006;       // DBT_CUSTOMEVENT
inline constexpr std::uint32_t kDevTypVolume = 2;           // DBT_DEVTYP_VOLUME
inline constexpr std::uint32_t kDevTypPort = 3;             // DBT_DEVTYP_PORT
inline constexpr std::uint32_t kDevTypDeviceInterface = 5;  // DBT_DEVTYP_DEVICEINTERFACE
inline constexpr std::uint16_t kFlagMedia = 0x0001;         // DBTF_MEDIA
inline constexpr std::uint16_t kFlagNet = 0x0002;           // DBTF_NET
// Fixed parts: DEV_BROADCAST_HDR (size, device type, reserved), DEV_BROADCAST_VOLUME up to its
// flags, DEV_BROADCAST_DEVICEINTERFACE_W up to its name.
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kVolumeFixedSize = 18;
inline constexpr std::size_t kInterfaceNameOffset = 28;
}  // namespace dbt

// Whether lParam of WM_DEVICECHANGE points to a record for this event code. For every other code
// lParam is no record, whatever it holds.
bool EventCarriesRecord(std::uint32_t event);

// The record behind lParam as the system hands it over: as many bytes as its header's size field
// says. None when the event carries no record or lParam is null.
std::optional<std::span<const std::byte>> BroadcastRecordAt(std::uint32_t event,
                                                            const void* lParam);

struct DeviceBroadcast {
    enum class Kind {
        kTruncated,        // too short for its header or for the layout its type names
        kVolume,           // unitMask and flags are set
        kDeviceInterface,  // interfacePath is set (possibly empty)
        kOther,            // any other device type
    };
    Kind kind = Kind::kTruncated;
    std::uint32_t deviceType = 0;
    std::uint32_t unitMask = 0;
    std::uint16_t flags = 0;
    std::u16string interfacePath;
};

// Decodes a record; the interface path ends at its first zero character or at the record's end.
DeviceBroadcast DecodeDeviceBroadcast(std::span<const std::byte> record);
