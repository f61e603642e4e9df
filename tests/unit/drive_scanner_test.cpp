/*
 * Runs the scanner over faked volumes and drives and checks what a scan reports as new and what it
 * remembers. A scan replaces the list of known paths, returns the last path that the previous list
 * did not hold, and keeps it as the last new path until another is found or it is cleared. The
 * known flag tells whether that path stood in the previous list, so the order of scans matters.
 * Paths come from the volumes' mount paths or, where that function is missing, from drive letters;
 * further tests feed failures and malformed answers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detect/DriveScanner.h"
#include "platform/fake/volumes_fake.h"
#include "support/text.h"

using platform::FakeVolumes;
namespace drivetype = platform::drivetype;

namespace {

using Paths = std::vector<std::u16string>;

// --- Volume method: scans over changing volumes, each step checked with its bookkeeping. ---

struct VolumeScanStep {
    std::vector<Paths> volumes;  // mount paths of each volume, in enumeration order
    std::u16string result;
    // Carried over from an earlier scan when this one finds nothing new.
    std::u16string lastNewPath;
    // Whether lastNewPath was in the list the scan before left behind; while lastNewPath is empty
    // the flag keeps its former value.
    bool lastNewPathKnown;
    bool clearLastNewPathFirst = false;  // as the handling of a removed medium does
};

struct VolumeScanScenario {
    const char* name;
    std::vector<VolumeScanStep> steps;
};

void PrintTo(const VolumeScanScenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

class VolumeScanTest : public ::testing::TestWithParam<VolumeScanScenario> {};

// One scanner lives through the whole scenario, since each step is judged against the list the
// step before left behind; only the fake's volumes are replaced.
TEST_P(VolumeScanTest, ReturnsTheLastNewPathAndKeepsTheBookkeeping) {
    FakeVolumes volumes;
    CDriveScanner scanner(volumes);
    int stepNumber = 0;
    for (const VolumeScanStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++stepNumber));
        volumes.volumes.clear();
        // The expected known paths are the mount paths of this step's volumes put end to end, new
        // or not, so a path that is gone must leave the list at once.
        Paths listed;
        for (const Paths& mountPaths : step.volumes) {
            volumes.AddVolume(mountPaths);
            listed.insert(listed.end(), mountPaths.begin(), mountPaths.end());
        }
        // Clearing comes before the scan, so that the scan itself meets an empty last new path.
        if (step.clearLastNewPathFirst) {
            scanner.ClearLastNewPath();
        }
        EXPECT_EQ(scanner.ScanDrives(), step.result);
        EXPECT_EQ(scanner.KnownPaths(), listed);
        EXPECT_EQ(scanner.LastNewPath(), step.lastNewPath);
        EXPECT_EQ(scanner.LastNewPathKnown(), step.lastNewPathKnown);
        // The search through the volumes must be closed again after each scan, also after one that
        // finds nothing.
        EXPECT_EQ(volumes.OpenFindCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, VolumeScanTest,
    ::testing::Values(VolumeScanScenario{"FirstScanFindsEveryPathAndReturnsTheLast",
                                         {{{{u"C:\\"}, {u"D:\\", u"C:\\mnt\\stick\\"}},
                                           u"C:\\mnt\\stick\\",
                                           u"C:\\mnt\\stick\\",
                                           false}}},
                      VolumeScanScenario{"UnchangedScanFindsNothing",
                                         {{{{u"C:\\"}, {u"E:\\"}}, u"E:\\", u"E:\\", false},
                                          {{{u"C:\\"}, {u"E:\\"}}, u"", u"E:\\", true}}},
                      VolumeScanScenario{"MediumRemovedInOneScanAndBackInTheNextIsNewAgain",
                                         {{{{u"C:\\"}, {u"E:\\"}}, u"E:\\", u"E:\\", false},
                                          {{{u"C:\\"}}, u"", u"E:\\", true},
                                          {{{u"C:\\"}, {u"E:\\"}}, u"E:\\", u"E:\\", false}}},
                      VolumeScanScenario{"PathDifferingOnlyInCaseIsNew",
                                         {{{{u"C:\\"}, {u"E:\\"}}, u"E:\\", u"E:\\", false},
                                          {{{u"C:\\"}, {u"e:\\"}}, u"e:\\", u"e:\\", false}}},
                      // The removal of a medium that a scan found new shows one scan late: the scan
                      // that no longer lists it still compares with the list that held it.
                      VolumeScanScenario{"RemovalOfTheLastNewMediumShowsOneScanLate",
                                         {{{{u"C:\\"}}, u"C:\\", u"C:\\", false},
                                          {{{u"C:\\"}, {u"E:\\"}}, u"E:\\", u"E:\\", false},
                                          {{{u"C:\\"}}, u"", u"E:\\", true},
                                          {{{u"C:\\"}}, u"", u"E:\\", false},
                                          {{{u"C:\\"}}, u"", u"E:\\", false}}},
                      VolumeScanScenario{"EmptyLastNewPathLeavesTheKnownFlagAlone",
                                         {{{{u"C:\\"}}, u"C:\\", u"C:\\", false},
                                          {{{u"C:\\"}}, u"", u"", false, true},
                                          {{{u"D:\\"}}, u"D:\\", u"D:\\", false},
                                          {{{u"D:\\"}}, u"", u"D:\\", true},
                                          {{{}}, u"", u"", true, true}}},
                      VolumeScanScenario{
                          "SeveralNewPathsGiveTheLastInVolumeThenMountPathOrder",
                          {{{{u"E:\\", u"C:\\mnt\\e\\"}, {u"D:\\"}}, u"D:\\", u"D:\\", false},
                           {{{u"E:\\", u"C:\\mnt\\e\\"}, {u"D:\\"}, {u"F:\\", u"G:\\"}, {u"H:\\"}},
                            u"H:\\",
                            u"H:\\",
                            false},
                           {{{u"E:\\", u"C:\\mnt\\e\\", u"C:\\mnt\\x\\"}, {u"D:\\"}},
                            u"C:\\mnt\\x\\",
                            u"C:\\mnt\\x\\",
                            false}}},
                      VolumeScanScenario{"VolumeWithoutMountPathsAddsNothing",
                                         {{{{u"C:\\"}, {}}, u"C:\\", u"C:\\", false},
                                          {{{}, {u"C:\\"}}, u"", u"C:\\", true}}},
                      VolumeScanScenario{"NoVolumesAtAll", {{{}, u"", u"", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Drive-letter method, used where the volume-path function is missing. ---

struct DriveSpec {
    char16_t letter;
    std::uint32_t type;
    // False stands for a drive without a medium, which the drive-letter method leaves out.
    bool ready;
};

struct DriveScanStep {
    std::vector<DriveSpec> drives;
    Paths listed;
    std::u16string result;
    bool lastNewPathKnown;
};

struct DriveScanScenario {
    const char* name;
    std::vector<DriveScanStep> steps;
};

void PrintTo(const DriveScanScenario& scenario, std::ostream* os) {
    *os << scenario.name;
}

class DriveLetterScanTest : public ::testing::TestWithParam<DriveScanScenario> {};

TEST_P(DriveLetterScanTest, ListsReadyDrivesOfTheScannedTypes) {
    FakeVolumes volumes;
    // Makes the scanner go through the drive letters instead of the volumes.
    volumes.hasVolumePathNamesFunction = false;
    volumes.AddVolume({u"X:\\"});  // must not be asked for
    CDriveScanner scanner(volumes);
    int stepNumber = 0;
    for (const DriveScanStep& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(++stepNumber));
        volumes.drives.clear();
        for (const DriveSpec& drive : step.drives) {
            volumes.SetDrive(drive.letter, drive.type, drive.ready);
        }
        EXPECT_EQ(scanner.ScanDrives(), step.result);
        EXPECT_EQ(scanner.KnownPaths(), step.listed);
        EXPECT_EQ(scanner.LastNewPathKnown(), step.lastNewPathKnown);
    }
    // No buffer was ever offered to the volume-path function, so it was not even tried before the
    // drive letters were used.
    EXPECT_TRUE(volumes.pathBufferSizes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DriveLetterScanTest,
    ::testing::Values(
        DriveScanScenario{"OnlyRemovableFixedCdromAndRamdiskDrivesInLetterOrder",
                          {{{{u'Z', drivetype::kRamdisk, true},
                             {u'A', drivetype::kRemovable, true},
                             {u'C', drivetype::kFixed, true},
                             {u'D', drivetype::kCdrom, true},
                             {u'F', drivetype::kRemote, true},
                             {u'H', drivetype::kUnknown, true},
                             {u'I', drivetype::kNoRootDir, true},
                             {u'J', 7, true}},
                            {u"A:\\", u"C:\\", u"D:\\", u"Z:\\"},
                            u"Z:\\",
                            false}}},
        DriveScanScenario{"DriveWithoutMediumIsLeftOutAndItsMediumLaterIsNew",
                          {{{{u'C', drivetype::kFixed, true}, {u'E', drivetype::kRemovable, false}},
                            {u"C:\\"},
                            u"C:\\",
                            false},
                           {{{u'C', drivetype::kFixed, true}, {u'E', drivetype::kRemovable, true}},
                            {u"C:\\", u"E:\\"},
                            u"E:\\",
                            false},
                           {{{u'C', drivetype::kFixed, true}, {u'E', drivetype::kRemovable, false}},
                            {u"C:\\"},
                            u"",
                            true},
                           {{{u'C', drivetype::kFixed, true}, {u'E', drivetype::kRemovable, false}},
                            {u"C:\\"},
                            u"",
                            false}}},
        DriveScanScenario{"UnchangedScanFindsNothing",
                          {{{{u'C', drivetype::kFixed, true}, {u'D', drivetype::kCdrom, true}},
                            {u"C:\\", u"D:\\"},
                            u"D:\\",
                            false},
                           {{{u'C', drivetype::kFixed, true}, {u'D', drivetype::kCdrom, true}},
                            {u"C:\\", u"D:\\"},
                            u"",
                            true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VolumeScan, ListsAMountPathWhetherOrNotItsDriveHoldsAMedium) {
    FakeVolumes volumes;
    volumes.SetDrive(u'E', drivetype::kRemovable, false);
    volumes.AddVolume({u"E:\\"});
    CDriveScanner scanner(volumes);
    EXPECT_EQ(scanner.ScanDrives(), u"E:\\");
    volumes.SetDrive(u'E', drivetype::kRemovable, true);
    EXPECT_EQ(scanner.ScanDrives(), u"");  // that arrival comes through other notifications
}

TEST(VolumeScan, GrowsItsBufferForALongListAndKeepsItForTheFollowingVolumes) {
    FakeVolumes volumes;
    std::u16string deep = u"C:\\" + std::u16string(1500, u'd') + u"\\";
    volumes.AddVolume({u"C:\\", deep});
    volumes.AddVolume({u"E:\\"});
    CDriveScanner scanner(volumes);
    EXPECT_EQ(scanner.ScanDrives(), u"E:\\");
    EXPECT_EQ(scanner.KnownPaths(), (Paths{u"C:\\", deep, u"E:\\"}));
    const std::uint32_t needed = static_cast<std::uint32_t>(4 + deep.size() + 1 + 1);
    EXPECT_EQ(volumes.pathBufferSizes, (std::vector<std::uint32_t>{1024, needed, needed}));
}

// Volumes whose mount paths cannot be read count as absent; the others are still listed.
struct UnreadableVolumeCase {
    const char* name;
    platform::Status failure;
    // When set, the answer the fake gives in place of one made from the volume's mount paths.
    std::optional<platform::RawPathAnswer> raw;
};

void PrintTo(const UnreadableVolumeCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadableVolumeTest : public ::testing::TestWithParam<UnreadableVolumeCase> {};

TEST_P(UnreadableVolumeTest, IsLeftOut) {
    FakeVolumes volumes;
    volumes.AddVolume({u"C:\\"});
    platform::FakeVolume& bad = volumes.AddVolume({u"E:\\"});
    bad.failure = GetParam().failure;
    bad.raw = GetParam().raw;
    volumes.AddVolume({u"F:\\"});
    CDriveScanner scanner(volumes);
    EXPECT_EQ(scanner.ScanDrives(), u"F:\\");
    EXPECT_EQ(scanner.KnownPaths(), (Paths{u"C:\\", u"F:\\"}));
}

// A returned length of 0 leaves the volume out although the buffer holds E:\. An answer that still
// asks for more after the buffer has grown must end the attempt rather than be repeated without
// limit, and one that asks for more with length 0 names no size to grow to.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableVolumeTest,
    ::testing::Values(UnreadableVolumeCase{"CallFails", platform::kAccessDenied, std::nullopt},
                      UnreadableVolumeCase{"ReturnedLengthZero", platform::kSuccess,
                                           platform::RawPathAnswer{std::u16string(u"E:\\\0\0", 5),
                                                                   0, platform::kSuccess}},
                      UnreadableVolumeCase{"StillTooLongAfterGrowing", platform::kSuccess,
                                           platform::RawPathAnswer{u"", 2000, platform::kMoreData}},
                      UnreadableVolumeCase{"MoreDataWithoutALength", platform::kSuccess,
                                           platform::RawPathAnswer{u"", 0, platform::kMoreData}}),
    [](const auto& info) { return std::string(info.param.name); });

// Malformed answers: only paths terminated within both the returned length and the buffer
// count, and nothing is read past either.
struct MalformedListCase {
    const char* name;
    std::u16string chars;
    // The length the call reports; it may be shorter than chars or reach beyond the buffer.
    std::uint32_t returned;
    Paths listed;
};

void PrintTo(const MalformedListCase& c, std::ostream* os) {
    *os << c.name;
}

class MalformedPathListTest : public ::testing::TestWithParam<MalformedListCase> {};

TEST_P(MalformedPathListTest, ListsOnlyCompletePaths) {
    const MalformedListCase& c = GetParam();
    FakeVolumes volumes;
    // The volume has no mount paths of its own, so whatever is listed was read from the raw
    // answer.
    volumes.AddVolume({}).raw = platform::RawPathAnswer{c.chars, c.returned, platform::kSuccess};
    CDriveScanner scanner(volumes);
    scanner.ScanDrives();
    EXPECT_EQ(scanner.KnownPaths(), c.listed);
}

const std::u16string kTwoPaths(u"C:\\\0D:\\\0\0", 9);

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedPathListTest,
    ::testing::Values(
        MalformedListCase{"WellFormed", kTwoPaths, 9, {u"C:\\", u"D:\\"}},
        MalformedListCase{
            "WithoutTheFinalEmptyPath", kTwoPaths.substr(0, 8), 8, {u"C:\\", u"D:\\"}},
        MalformedListCase{"LastPathNotTerminatedWithinTheLength", kTwoPaths, 7, {u"C:\\"}},
        MalformedListCase{"LengthEndsRightAfterTheFirstPath", kTwoPaths, 4, {u"C:\\"}},
        MalformedListCase{"NoPathTerminated", kTwoPaths, 3, {}},
        MalformedListCase{"EmptyFirstPathEndsTheList", std::u16string(u"\0C:\\\0\0", 6), 6, {}},
        MalformedListCase{
            "LengthBeyondTheBufferWithoutAnyZero", std::u16string(1024, u'x'), 5000, {}},
        MalformedListCase{"LengthBeyondTheBufferAfterOnePath",
                          std::u16string(u"C:\\\0", 4) + std::u16string(1020, u'x'),
                          5000,
                          {u"C:\\"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed enumeration counts as a scan that found nothing: the former list is emptied, not kept,
// and no error reaches the caller, who sees the same empty result as after an unchanged scan.
TEST(VolumeScan, EnumerationThatCannotBeOpenedListsNothing) {
    FakeVolumes volumes;
    volumes.AddVolume({u"C:\\"});
    CDriveScanner scanner(volumes);
    EXPECT_EQ(scanner.ScanDrives(), u"C:\\");
    volumes.firstVolumeFailure = platform::kAccessDenied;
    EXPECT_EQ(scanner.ScanDrives(), u"");
    EXPECT_TRUE(scanner.KnownPaths().empty());
    EXPECT_TRUE(scanner.LastNewPathKnown());  // C:\ was listed before this scan
}

}  // namespace
