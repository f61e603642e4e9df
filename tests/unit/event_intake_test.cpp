#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "detect/DeviceBroadcast.h"
#include "detect/EventIntake.h"
#include "detect/UsbIo.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/volumes_fake.h"

namespace {

// Records in the system's layouts, built byte by byte as another process would send them.
std::vector<std::byte> Header(std::uint32_t size, std::uint32_t type) {
    std::vector<std::byte> bytes(12);
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, &type, 4);
    return bytes;
}

std::vector<std::byte> VolumeRecord(std::uint32_t unitMask, std::uint16_t flags,
                                    std::uint32_t size = 20) {
    std::vector<std::byte> bytes = Header(size, dbt::kDevTypVolume);
    bytes.resize(20);
    std::memcpy(bytes.data() + 12, &unitMask, 4);
    std::memcpy(bytes.data() + 16, &flags, 2);
    bytes.resize(size);
    return bytes;
}

std::vector<std::byte> InterfaceRecord(std::u16string_view path, bool terminated = true) {
    const std::size_t size = 28 + (path.size() + (terminated ? 1 : 0)) * 2;
    std::vector<std::byte> bytes =
        Header(static_cast<std::uint32_t>(size), dbt::kDevTypDeviceInterface);
    bytes.resize(size);
    std::memcpy(bytes.data() + 28, path.data(), path.size() * 2);
    return bytes;
}

struct Event {
    std::string kind;
    std::u16string path;
    friend bool operator==(const Event&, const Event&) = default;
};

struct RecordingSink final : IHardwareEventSink {
    void HandleMediaEvent(const std::u16string& root, bool inserted) override {
        events.push_back({inserted ? "inserted" : "removed", root});
    }
    void HandleDeviceArrival(const std::u16string& path) override {
        events.push_back({"arrived", path});
    }
    void RemoveDeviceCandidates(const std::u16string& path) override {
        events.push_back({"departed", path});
    }
    std::vector<Event> events;
};

constexpr char16_t kStickPath[] =
    u"\\\\?\\USB#VID_7C4E&PID_00C8#5&1A2B#{70e6da79-30f8-4927-a422-29d2b9d98837}";

}  // namespace

TEST(DeviceBroadcast, OnlyArrivalToTypeSpecificAndCustomEventsCarryARecord) {
    const std::byte record[20] = {std::byte{20}};
    for (std::uint32_t event = 0x8000; event <= 0x8006; ++event) {
        EXPECT_TRUE(EventCarriesRecord(event)) << event;
        ASSERT_TRUE(BroadcastRecordAt(event, record).has_value());
        EXPECT_EQ(BroadcastRecordAt(event, record)->size(), 20u);
    }
    for (std::uint32_t event : {0x0007u, 0x0017u, 0x0018u, 0x0019u, 0x7FFFu, 0x8007u, 0xFFFFu}) {
        EXPECT_FALSE(EventCarriesRecord(event)) << event;
        // Whatever lParam holds for these, it is no record.
        EXPECT_FALSE(BroadcastRecordAt(event, record).has_value()) << event;
    }
    EXPECT_FALSE(BroadcastRecordAt(0x8000, nullptr).has_value());
}

TEST(DeviceBroadcast, DecodesEachLayoutOnlyWhenTheRecordCoversIt) {
    using Kind = DeviceBroadcast::Kind;
    struct Case {
        const char* name;
        std::vector<std::byte> record;
        Kind kind;
    };
    const Case cases[] = {
        {"empty", {}, Kind::kTruncated},
        {"header cut", std::vector<std::byte>(11), Kind::kTruncated},
        {"volume", VolumeRecord(0x10, 1), Kind::kVolume},
        {"volume without its flags", VolumeRecord(0x10, 1, 16), Kind::kTruncated},
        {"volume to its flags", VolumeRecord(0x10, 1, 18), Kind::kVolume},
        {"interface", InterfaceRecord(kStickPath), Kind::kDeviceInterface},
        {"interface without class", Header(20, dbt::kDevTypDeviceInterface), Kind::kTruncated},
        {"port", Header(12, dbt::kDevTypPort), Kind::kOther},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDeviceBroadcast(c.record).kind, c.kind) << c.name;
    }
    const DeviceBroadcast volume = DecodeDeviceBroadcast(VolumeRecord(0x50, 2));
    EXPECT_EQ(volume.unitMask, 0x50u);
    EXPECT_EQ(volume.flags, 2u);
}

TEST(DeviceBroadcast, AnInterfacePathEndsAtItsZeroOrAtTheRecordsEnd) {
    EXPECT_EQ(DecodeDeviceBroadcast(InterfaceRecord(kStickPath)).interfacePath, kStickPath);
    // No terminator: the path ends with the record, nothing past it is read.
    EXPECT_EQ(DecodeDeviceBroadcast(InterfaceRecord(u"\\\\?\\USB#ab", false)).interfacePath,
              u"\\\\?\\USB#ab");
    // An odd size leaves half a character, which is no character.
    std::vector<std::byte> odd = InterfaceRecord(u"ABCD", false);
    odd.push_back(std::byte{0x41});
    const std::uint32_t size = static_cast<std::uint32_t>(odd.size());
    std::memcpy(odd.data(), &size, 4);
    EXPECT_EQ(DecodeDeviceBroadcast(odd).interfacePath, u"ABCD");
    EXPECT_EQ(DecodeDeviceBroadcast(InterfaceRecord(u"")).interfacePath, u"");
}

TEST(DriveLetterFromMask, TheLowestOfTheTwentySixDrives) {
    EXPECT_EQ(DriveLetterFromMask(1), u'A');
    EXPECT_EQ(DriveLetterFromMask((1u << 4) | (1u << 6)), u'E');  // E and G: E
    EXPECT_EQ(DriveLetterFromMask(1u << 25), u'Z');
    EXPECT_EQ(DriveLetterFromMask(0), std::nullopt);
    EXPECT_EQ(DriveLetterFromMask(0xFC000000u), std::nullopt);  // bits above Z name no drive
}

class EventIntakeTest : public ::testing::Test {
protected:
    bool Send(std::uint32_t event, const std::vector<std::byte>& record) {
        return intake.OnDeviceChange(event, std::span<const std::byte>(record));
    }
    bool SendWithoutRecord(std::uint32_t event = dbt::kDevNodesChanged) {
        return intake.OnDeviceChange(event, std::nullopt);
    }

    platform::FakeChangeNotifications notifications;
    platform::FakeVolumes volumes;
    CDriveScanner drives{volumes};
    RecordingSink sink;
    CEventIntake intake{notifications, drives, sink};
};

TEST_F(EventIntakeTest, RegistersForTheUsbIoClassAndTheShellsMediaEventsAndReleasesBoth) {
    EXPECT_TRUE(intake.RegisterDeviceInterfaceNotification());
    intake.RegisterShellMediaNotification();
    ASSERT_EQ(notifications.deviceClasses.size(), 1u);
    EXPECT_EQ(notifications.deviceClasses[0], kUsbIoInterfaceClass);
    ASSERT_EQ(notifications.shellRegistrations.size(), 1u);
    // Interrupt and shell level, recursive, in the new delivery form that only the shell's lock
    // reads.
    EXPECT_EQ(notifications.shellRegistrations[0].sources, 0x9003u);
    EXPECT_EQ(notifications.shellRegistrations[0].events, 0x60u);
    EXPECT_EQ(notifications.shellRegistrations[0].message, 0x0458u);

    intake.ReleaseRegistrations();
    EXPECT_EQ(notifications.releasedDevices, std::vector<platform::DeviceNotifyHandle>{0x77});
    EXPECT_EQ(notifications.releasedShell, std::vector<std::uint32_t>{5});
    intake.ReleaseRegistrations();  // released once only
    EXPECT_EQ(notifications.releasedDevices.size(), 1u);
    EXPECT_EQ(notifications.releasedShell.size(), 1u);
}

TEST_F(EventIntakeTest, RefusedRegistrationsLeaveNothingToRelease) {
    notifications.refuseDevice = true;
    notifications.refuseShell = true;
    EXPECT_FALSE(intake.RegisterDeviceInterfaceNotification());
    intake.RegisterShellMediaNotification();
    intake.ReleaseRegistrations();
    EXPECT_TRUE(notifications.releasedDevices.empty());
    EXPECT_TRUE(notifications.releasedShell.empty());
}

TEST_F(EventIntakeTest, BeforeVersionFiveTheDeviceRegistrationGoesWithTheWindow) {
    notifications.version = 0x0400;
    {
        CEventIntake old(notifications, drives, sink);
        old.RegisterDeviceInterfaceNotification();
        old.ReleaseRegistrations();
        EXPECT_TRUE(notifications.releasedDevices.empty());
    }
    // The owner still lets go of it when the intake itself goes.
    EXPECT_EQ(notifications.releasedDevices.size(), 1u);
}

TEST_F(EventIntakeTest, VolumeRecordsBecomeMediaEventsOfTheLowestDrive) {
    struct Case {
        std::uint32_t event;
        std::vector<std::byte> record;
        std::vector<Event> expected;
    };
    const Case cases[] = {
        {dbt::kDeviceArrival, VolumeRecord(1u << 4, dbt::kFlagMedia), {{"inserted", u"E:\\"}}},
        {dbt::kDeviceArrival, VolumeRecord((1u << 4) | (1u << 6), 0), {{"inserted", u"E:\\"}}},
        {dbt::kRemoveComplete, VolumeRecord(1u << 6, 0), {{"removed", u"G:\\"}}},
        // A network volume arriving is none of the agent's business; leaving, it is passed on.
        {dbt::kDeviceArrival, VolumeRecord(1u << 5, dbt::kFlagNet), {}},
        {dbt::kRemoveComplete, VolumeRecord(1u << 5, dbt::kFlagNet), {{"removed", u"F:\\"}}},
        {dbt::kQueryRemove, VolumeRecord(1u << 4, 0), {}},
        {dbt::kRemovePending, VolumeRecord(1u << 4, 0), {}},
        // A unit mask that names no drive, or a record too short for its flags.
        {dbt::kDeviceArrival, VolumeRecord(0, 0), {}},
        {dbt::kDeviceArrival, VolumeRecord(0xFC000000u, 0), {}},
        {dbt::kDeviceArrival, VolumeRecord(1u << 4, 0, 14), {}},
        {dbt::kDeviceArrival, Header(12, dbt::kDevTypPort), {}},
        {dbt::kDeviceArrival, {}, {}},
    };
    for (const Case& c : cases) {
        sink.events.clear();
        EXPECT_TRUE(Send(c.event, c.record));
        EXPECT_EQ(sink.events, c.expected) << c.event;
    }
    EXPECT_TRUE(volumes.pathBufferSizes.empty());  // a record never leads to a scan
}

TEST_F(EventIntakeTest, InterfaceRecordsBecomeArrivalsAndRemovalsOfThePath) {
    EXPECT_TRUE(Send(dbt::kDeviceArrival, InterfaceRecord(kStickPath)));
    EXPECT_TRUE(Send(dbt::kRemoveComplete, InterfaceRecord(kStickPath, false)));
    EXPECT_TRUE(Send(dbt::kQueryRemove, InterfaceRecord(kStickPath)));
    EXPECT_TRUE(Send(dbt::kDeviceArrival, InterfaceRecord(u"\\\\?\\")));  // 4: too short
    EXPECT_TRUE(Send(dbt::kDeviceArrival, InterfaceRecord(u"\\\\?\\U")));
    EXPECT_EQ(sink.events,
              (std::vector<Event>{
                  {"arrived", kStickPath}, {"departed", kStickPath}, {"arrived", u"\\\\?\\U"}}));
}

TEST_F(EventIntakeTest, AChangeWithoutDetailsScansAndPassesOnANewMediumOrTheLastOnesRemoval) {
    volumes.AddVolume({u"C:\\"});
    drives.ScanDrives();  // at start

    volumes.AddVolume({u"E:\\"});
    SendWithoutRecord();
    EXPECT_EQ(sink.events, (std::vector<Event>{{"inserted", u"E:\\"}}));

    // Nothing new; the stick is still known from the scan before: nothing passed on.
    sink.events.clear();
    SendWithoutRecord();
    EXPECT_TRUE(sink.events.empty());

    // Gone before the next scan: that scan still finds it known, the one after passes the
    // removal on, and every later one again as long as nothing has emptied the path.
    volumes.volumes.pop_back();
    SendWithoutRecord();
    EXPECT_TRUE(sink.events.empty());
    SendWithoutRecord();
    EXPECT_EQ(sink.events, (std::vector<Event>{{"removed", u"E:\\"}}));
    drives.ClearLastNewPath();
    SendWithoutRecord();
    EXPECT_EQ(sink.events, (std::vector<Event>{{"removed", u"E:\\"}, {"removed", u""}}));
}

TEST_F(EventIntakeTest, ShellMediaEventsNameTheFirstItemsPath) {
    // Message parameters (the shell's handle, the sender's process) and what they lock to.
    notifications.shellChanges = {{{0x100, 40}, {0x20, u"E:\\"}},
                                  {{0x200, 40}, {0x40, u"C:\\mnt\\card"}},
                                  {{0x300, 40}, {0x20, u""}},       // no file-system path
                                  {{0x400, 40}, {0x08, u"E:\\"}}};  // another event
    EXPECT_EQ(intake.OnShellMediaChange(0x100, 40), 0);
    EXPECT_EQ(intake.OnShellMediaChange(0x200, 40), 0);
    intake.OnShellMediaChange(0x300, 40);
    intake.OnShellMediaChange(0x400, 40);
    EXPECT_EQ(sink.events,
              (std::vector<Event>{{"inserted", u"E:\\"}, {"removed", u"C:\\mnt\\card\\"}}));
}

TEST_F(EventIntakeTest, AShellMessageThatDoesNotLockChangesNothing) {
    // What another program can post: the old delivery form's address of an item pair, the event
    // in lParam, or a handle of the shell's with the wrong process.
    notifications.shellChanges = {{{0x100, 40}, {0x20, u"E:\\"}}};
    for (const auto& [wParam, lParam] : std::vector<std::pair<std::uintptr_t, std::intptr_t>>{
             {1, 0x20}, {0x100, 0x20}, {0x100, 41}, {0, 0}, {~std::uintptr_t{0}, -1}}) {
        EXPECT_EQ(intake.OnShellMediaChange(wParam, lParam), 0);
    }
    EXPECT_TRUE(sink.events.empty());
}
