// WM_DEVICECHANGE as any process may broadcast it: a sequence of event codes with raw records,
// through the record lookup and the decoder into the intake, with drive scans over volumes whose
// mount paths also come from the input.
#include <cstring>
#include <vector>

#include "detect/DeviceBroadcast.h"
#include "detect/EventIntake.h"
#include "fuzz_input.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/volumes_fake.h"

namespace {

// Drives up to 16 steps from the input, each either changing the fake volumes or building one
// event code and record. A record goes through BroadcastRecordAt and DecodeDeviceBroadcast, then
// the event and the lookup's result go to the intake, which reports to this sink. The sink counts
// its calls and keeps the last media root, so the loop can compare its state before and after one
// notification. Volumes, scanner and intake live across steps, so earlier events and drive changes
// shape later ones.
struct CheckingSink final : IHardwareEventSink {
    void HandleMediaEvent(const std::u16string& root, bool /*inserted*/) override {
        ++events;
        lastRoot = root;
    }
    void HandleDeviceArrival(const std::u16string& path) override { CheckPath(path); }
    void RemoveDeviceCandidates(const std::u16string& path) override { CheckPath(path); }
    void CheckPath(const std::u16string& path) {
        ++events;
        FUZZ_CHECK(path.size() >= 5);
        FUZZ_CHECK(path.find(u'\0') == std::u16string::npos);
    }
    int events = 0;
    std::u16string lastRoot;
};

constexpr std::uint32_t kEvents[] = {
    dbt::kDevNodesChanged, dbt::kDeviceArrival, dbt::kQueryRemove, dbt::kRemovePending,
    dbt::kRemoveComplete,  dbt::kTypeSpecific,  dbt::kCustomEvent};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    platform::FakeChangeNotifications notifications;
    platform::FakeVolumes volumes;
    CDriveScanner drives{volumes};
    CheckingSink sink;
    CEventIntake intake{notifications, drives, sink};

    for (int step = 0; step < 16 && !input.Empty(); ++step) {
        const std::uint8_t choice = input.Byte();
        // Values from 0xF0 up deliver no event but still use up one of the 16 steps. The low bits
        // choose the change: 0xF0 only removes the last volume, 0xF3 adds one, flips the path
        // names function and sets a drive.
        if (choice >= 0xF0) {
            // The machine changes between two notifications.
            if (choice & 1) {
                volumes.AddVolume({input.Text(20)});
            } else if (!volumes.volumes.empty()) {
                volumes.volumes.pop_back();
            }
            if (choice & 2) {
                volumes.hasVolumePathNamesFunction = !volumes.hasVolumePathNamesFunction;
                volumes.SetDrive(static_cast<char16_t>(u'A' + input.Byte() % 26), input.Byte() % 7);
            }
            continue;
        }
        // Below 0x80 the step uses a known code, so 0x09 gives index 2, kQueryRemove; 0x80 to 0xEF
        // take any 32-bit code.
        const std::uint32_t event =
            choice < 0x80 ? kEvents[choice % std::size(kEvents)] : input.U32();
        // The record as the system hands it over: as many bytes as its size field says.
        std::vector<std::uint8_t> record = input.Bytes(600);
        // The size field must exist before it is copied out; the added bytes are zero, so a lone
        // 0x10 declares 16 and is then cut to 4.
        if (record.size() < 4) {
            record.resize(4);
        }
        std::uint32_t declared = 0;
        std::memcpy(&declared, record.data(), 4);
        // The lookup gets a bare pointer without a length, so a larger claim would let it read
        // past the vector. Smaller claims stay, which keeps truncated records in play.
        if (declared > record.size()) {
            declared = static_cast<std::uint32_t>(record.size());
            std::memcpy(record.data(), &declared, 4);
        }
        const bool noRecord = (choice & 0x40) != 0;
        const std::optional<std::span<const std::byte>> at =
            BroadcastRecordAt(event, noRecord ? nullptr : record.data());
        if (at) {
            FUZZ_CHECK(at->size() == declared);
            const DeviceBroadcast decoded = DecodeDeviceBroadcast(*at);
            if (decoded.kind == DeviceBroadcast::Kind::kDeviceInterface) {
                // The path has two bytes per character and must lie wholly inside the record.
                FUZZ_CHECK(decoded.interfacePath.size() * 2 + dbt::kInterfaceNameOffset <=
                           at->size());
            }
        }
        const int before = sink.events;
        FUZZ_CHECK(intake.OnDeviceChange(event, at));
        FUZZ_CHECK(sink.events - before <= 1);
        if (at && sink.events > before && !sink.lastRoot.empty()) {
            // A volume record names a drive root.
            const DeviceBroadcast decoded = DecodeDeviceBroadcast(*at);
            if (decoded.kind == DeviceBroadcast::Kind::kVolume) {
                FUZZ_CHECK(sink.lastRoot.size() == 3 && sink.lastRoot[1] == u':' &&
                           sink.lastRoot[2] == u'\\');
            }
        }
        // Without this, a root from an earlier step would be held against a later record that
        // names no volume.
        sink.lastRoot.clear();
    }
    FUZZ_CHECK(volumes.OpenFindCount() == 0);
    return 0;
}
