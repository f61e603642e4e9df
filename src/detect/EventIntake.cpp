#include "detect/EventIntake.h"

#include "detect/DeviceBroadcast.h"
#include "detect/UsbIo.h"

namespace {

// Shorter interface paths cannot name a device.
constexpr std::size_t kShortestInterfacePath = 5;

// The item's file-system path ending with a backslash, or empty when it has none.
std::u16string PathFromPidl(std::u16string path) {
    if (!path.empty() && path.back() != u'\\') {
        path.push_back(u'\\');
    }
    return path;
}

}  // namespace

bool CEventIntake::RegisterDeviceInterfaceNotification() {
    deviceNotification_ = platform::DeviceNotification(
        notifications_, notifications_.RegisterDeviceInterface(kUsbIoInterfaceClass));
    return static_cast<bool>(deviceNotification_);
}

void CEventIntake::RegisterShellMediaNotification() {
    // Interrupt-level delivery as well: a medium in a drive that the shell does not watch at
    // its own level is still reported. The new delivery form: the message carries a handle that
    // only the shell's lock turns into the items, where the old form carried an address that any
    // program could post.
    shellNotification_ = platform::ShellNotification(
        notifications_,
        notifications_.RegisterShellNotification(
            platform::shcnrf::kInterruptLevel | platform::shcnrf::kShellLevel |
                platform::shcnrf::kRecursiveInterrupt | platform::shcnrf::kNewDelivery,
            platform::shcne::kMediaInserted | platform::shcne::kMediaRemoved, kShellMediaMessage));
}

void CEventIntake::ReleaseRegistrations() {
    // Systems before 5.0 release a device registration with the window themselves.
    if (notifications_.SystemVersion() > 0x04FF) {
        deviceNotification_.Reset();
    }
    shellNotification_.Reset();
}

bool CEventIntake::OnDeviceChange(std::uint32_t event, const void* record) {
    return OnDeviceChange(event, BroadcastRecordAt(event, record));
}

bool CEventIntake::OnDeviceChange(std::uint32_t event,
                                  std::optional<std::span<const std::byte>> record) {
    if (!record) {
        // A change without details: the drives are listed again and compared with the last scan.
        const std::u16string root = drives_.ScanDrives();
        if (!root.empty()) {
            sink_.HandleMediaEvent(root, true);
        } else if (!drives_.LastNewPathKnown()) {
            // The medium that the scans found last has gone (or the empty path, once that
            // removal has been handled).
            sink_.HandleMediaEvent(drives_.LastNewPath(), false);
        }
        return true;
    }
    const DeviceBroadcast broadcast = DecodeDeviceBroadcast(*record);
    switch (broadcast.kind) {
        case DeviceBroadcast::Kind::kVolume: {
            const std::optional<char16_t> letter = DriveLetterFromMask(broadcast.unitMask);
            if (!letter) {
                break;
            }
            const std::u16string root = std::u16string(1, *letter) + u":\\";
            if (event == dbt::kRemoveComplete) {
                sink_.HandleMediaEvent(root, false);
            } else if (event == dbt::kDeviceArrival && (broadcast.flags & dbt::kFlagNet) == 0) {
                sink_.HandleMediaEvent(root, true);
            }
            break;
        }
        case DeviceBroadcast::Kind::kDeviceInterface:
            if (broadcast.interfacePath.size() < kShortestInterfacePath) {
                break;
            }
            if (event == dbt::kDeviceArrival) {
                sink_.HandleDeviceArrival(broadcast.interfacePath);
            } else if (event == dbt::kRemoveComplete) {
                sink_.RemoveDeviceCandidates(broadcast.interfacePath);
            }
            break;
        case DeviceBroadcast::Kind::kTruncated:
        case DeviceBroadcast::Kind::kOther:
            break;
    }
    return true;
}

std::intptr_t CEventIntake::OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) {
    const std::optional<platform::ShellChange> change =
        notifications_.ReadShellChange(wParam, lParam);
    if (!change) {
        return 0;
    }
    const std::uint32_t code = change->event;
    if (code == platform::shcne::kMediaInserted || code == platform::shcne::kMediaRemoved) {
        const std::u16string root = PathFromPidl(change->firstItemPath);
        if (!root.empty()) {
            sink_.HandleMediaEvent(root, code == platform::shcne::kMediaInserted);
        }
    }
    return 0;
}

std::optional<char16_t> DriveLetterFromMask(std::uint32_t unitMask) {
    for (int bit = 0; bit < 26; ++bit) {
        if (unitMask & (1u << bit)) {
            return static_cast<char16_t>(u'A' + bit);
        }
    }
    return std::nullopt;
}
