/*
 * Checks volume enumeration, mount path lists, drive types and free space on the IVolumes that the
 * test parameter's backend makes. The machine's volumes are not known in advance, so the tests
 * compare answers with each other: mount paths with the drive mask, the mask with drive types, and
 * reported lengths with what is really written. Buffers are filled with a marker before calls to
 * show what was touched.
 */
#include "contract/volumes_contract.h"

#include <string>
#include <vector>

#include "support/text.h"

using namespace platform;

namespace {

// Capacity in characters with the terminator. A volume name with its GUID takes 50, so this leaves
// ample room.
constexpr std::uint32_t kNameChars = 256;

// Every volume name, enumerated to the end.
std::vector<std::u16string> VolumeNames(IVolumes& volumes) {
    std::vector<std::u16string> names;
    char16_t name[kNameChars];
    VolumeFindHandle handle = kNoVolumeFind;
    // A failed start gives an empty list, which the caller has to treat as an error. The first
    // name is already in the buffer at that point, hence the do loop.
    if (volumes.FirstVolume(name, kNameChars, &handle) != kSuccess) {
        return names;
    }
    VolumeFind find(volumes, handle);
    do {
        names.emplace_back(name);
    } while (volumes.NextVolume(find.Get(), name, kNameChars) == kSuccess);
    return names;
}

}  // namespace

TEST_P(VolumesContract, HasTheVolumePathFunction) {
    EXPECT_TRUE(volumes->HasVolumePathNamesFunction());
}

TEST_P(VolumesContract, EnumeratesVolumeNamesUntilNoMoreFiles) {
    char16_t name[kNameChars];
    VolumeFindHandle find = kNoVolumeFind;
    ASSERT_EQ(volumes->FirstVolume(name, kNameChars, &find), kSuccess);
    ASSERT_NE(find, kNoVolumeFind);
    Status status = kSuccess;
    // The count bounds a search that never ends; in that case status is still kSuccess and the
    // check after the loop fails.
    int count = 0;
    do {
        std::u16string text(name);
        SCOPED_TRACE(Narrow(text));
        EXPECT_TRUE(text.starts_with(u"\\\\?\\Volume{"));
        EXPECT_TRUE(text.ends_with(u"}\\"));
        ++count;
        // Wipes the previous name, so one that was not rewritten cannot pass as the next.
        std::fill(std::begin(name), std::end(name), u'#');
        status = volumes->NextVolume(find, name, kNameChars);
    } while (status == kSuccess && count < 1000);
    EXPECT_EQ(status, kNoMoreFiles);
    EXPECT_EQ(volumes->CloseVolumeFind(find), kSuccess);
}

TEST_P(VolumesContract, NameBufferTooSmallIsRefused) {
    char16_t name[10];
    // Starts as a value other than kNoVolumeFind to show that the failed call resets it, leaving
    // no search to close.
    VolumeFindHandle find = 0x1234;
    EXPECT_EQ(volumes->FirstVolume(name, 10, &find), kFilenameExcedRange);
    EXPECT_EQ(find, kNoVolumeFind);
}

TEST_P(VolumesContract, MountPathListsAreDoublyTerminatedAndCountedWithTheirTerminators) {
    std::vector<std::u16string> names = VolumeNames(*volumes);
    ASSERT_FALSE(names.empty());
    for (const std::u16string& name : names) {
        SCOPED_TRACE(Narrow(name));
        std::uint32_t needed = 0xDEADBEEF;
        ASSERT_EQ(volumes->VolumePathNames(name, nullptr, 0, &needed), kMoreData);
        ASSERT_GE(needed, 1u);
        ASSERT_LT(needed, 100000u);

        std::vector<char16_t> paths(needed + 10, u'#');
        // A volume without mount paths needs just 1 character, and one less would repeat the query
        // with capacity 0 made above.
        if (needed > 1) {
            std::uint32_t again = 0xDEADBEEF;
            EXPECT_EQ(volumes->VolumePathNames(name, paths.data(), needed - 1, &again), kMoreData);
            EXPECT_EQ(again, needed);
        }
        std::uint32_t returned = 0xDEADBEEF;
        ASSERT_EQ(volumes->VolumePathNames(name, paths.data(), needed, &returned), kSuccess);
        EXPECT_EQ(returned, needed);
        EXPECT_EQ(paths[needed - 1], u'\0');
        EXPECT_EQ(paths[needed], u'#');  // nothing written past the length

        returned = 0xDEADBEEF;
        // With room to spare, the result is still the length used, not the capacity.
        ASSERT_EQ(volumes->VolumePathNames(name, paths.data(), needed + 10, &returned), kSuccess);
        EXPECT_EQ(returned, needed);

        // Each path ends with a backslash; a drive root is a logical drive of the system.
        std::uint32_t drives = volumes->LogicalDrives();
        std::size_t start = 0;
        while (start < needed && paths[start] != u'\0') {
            std::u16string path(paths.data() + start);
            SCOPED_TRACE(Narrow(path));
            EXPECT_TRUE(path.ends_with(u"\\"));
            if (path.size() == 3 && path[1] == u':') {
                EXPECT_NE(drives & (1u << (path[0] - u'A')), 0u);
            }
            start += path.size() + 1;
        }
        EXPECT_EQ(start + 1, needed);
    }
}

TEST_P(VolumesContract, LogicalDrivesHaveATypeAndAbsentLettersHaveNoRoot) {
    std::uint32_t drives = volumes->LogicalDrives();
    EXPECT_NE(drives, 0u);
    // Bits 0 to 25 stand for A to Z; the rest must be clear.
    EXPECT_EQ(drives >> 26, 0u);
    for (int bit = 0; bit < 26; ++bit) {
        const char16_t root[] = {static_cast<char16_t>(u'A' + bit), u':', u'\\', u'\0'};
        SCOPED_TRACE(Narrow(root));
        std::uint32_t type = volumes->DriveType(root);
        if (drives & (1u << bit)) {
            EXPECT_NE(type, drivetype::kNoRootDir);
            EXPECT_LE(type, drivetype::kRamdisk);
            // Other types may be without a medium, so free space is asked of fixed drives alone.
            if (type == drivetype::kFixed) {
                EXPECT_EQ(volumes->DiskFreeSpace(root), kSuccess);
            }
        } else {
            EXPECT_EQ(type, drivetype::kNoRootDir);
            EXPECT_EQ(volumes->DiskFreeSpace(root), kPathNotFound);
        }
    }
}
