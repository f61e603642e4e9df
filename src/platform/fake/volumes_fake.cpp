/*
 * Answers volume and drive queries from the public tables that the set-up calls fill. An
 * enumeration starts with FirstVolume, whose handle maps to the index of the next volume, goes on
 * with NextVolume until kNoMoreFiles, and stays open until CloseVolumeFind. Mount paths are looked
 * up separately by the volume's name.
 */
#include "platform/fake/volumes_fake.h"

#include <algorithm>
#include <cstdio>

#include "platform/ascii.h"

namespace platform {

Status FakeVolumes::CopyName(std::size_t index, char16_t* name, std::uint32_t nameChars) const {
    const std::u16string& text = volumes[index].name;
    // The capacity counts the terminating zero: a generated name has 49 characters and needs 50.
    // Nothing is written when it does not fit.
    if (text.size() + 1 > nameChars) {
        return kFilenameExcedRange;
    }
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = u'\0';
    return kSuccess;
}

Status FakeVolumes::FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) {
    *find = kNoVolumeFind;
    if (firstVolumeFailure != kSuccess) {
        return firstVolumeFailure;
    }
    if (volumes.empty()) {
        return kNoMoreFiles;
    }
    // The name is copied before a handle is made, so a failure leaves nothing to close.
    Status status = CopyName(0, name, nameChars);
    if (status != kSuccess) {
        return status;
    }
    *find = nextFind_++;
    // Volume 0 has just been answered, so NextVolume starts at 1.
    finds_[*find] = 1;
    return kSuccess;
}

Status FakeVolumes::NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) {
    auto it = finds_.find(find);
    if (it == finds_.end()) {
        return kInvalidHandle;
    }
    if (it->second >= volumes.size()) {
        return kNoMoreFiles;
    }
    Status status = CopyName(it->second, name, nameChars);
    // The position moves only on success, so a call with too small a buffer can be repeated for
    // the same volume.
    if (status == kSuccess) {
        ++it->second;
    }
    return status;
}

Status FakeVolumes::CloseVolumeFind(VolumeFindHandle find) {
    return finds_.erase(find) ? kSuccess : kInvalidHandle;
}

Status FakeVolumes::VolumePathNames(std::u16string_view volumeName, char16_t* paths,
                                    std::uint32_t pathChars, std::uint32_t* returnedChars) {
    // Recorded before the lookup, so failed calls are counted as well.
    pathBufferSizes.push_back(pathChars);
    FakeVolume* volume = FindVolume(volumeName);
    if (volume == nullptr) {
        return kFileNotFound;
    }
    if (volume->failure != kSuccess) {
        return volume->failure;
    }
    if (volume->raw) {
        const RawPathAnswer& raw = *volume->raw;
        // Only the copy is limited to the buffer; the returned length and status are not adjusted
        // to it.
        std::size_t count = std::min<std::size_t>(raw.chars.size(), pathChars);
        std::copy_n(raw.chars.begin(), count, paths);
        *returnedChars = raw.returned;
        return raw.status;
    }
    // Each path ends with a zero and one more closes the list: "C:\" and "D:\m\" give 4 + 6 + 1 =
    // 11 characters. Without mount paths the list is a single zero of length 1.
    std::u16string list;
    for (const std::u16string& path : volume->mountPaths) {
        list += path;
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    *returnedChars = static_cast<std::uint32_t>(list.size());
    // The length is already stored, so the caller learns the size to allocate although nothing is
    // copied.
    if (list.size() > pathChars) {
        return kMoreData;
    }
    std::copy(list.begin(), list.end(), paths);
    return kSuccess;
}

std::uint32_t FakeVolumes::LogicalDrives() {
    std::uint32_t mask = 0;
    for (const auto& [letter, drive] : drives) {
        if (letter >= u'A' && letter <= u'Z') {
            // A is bit 0, so drives C and D give 4 + 8 = 12.
            mask |= 1u << (letter - u'A');
        }
    }
    return mask;
}

const FakeDrive* FakeVolumes::Drive(std::u16string_view root) const {
    // Only the three-character form "C:\" is accepted. The letter is raised to upper case before
    // the search, so "c:\" finds the entry stored under 'C'.
    if (root.size() != 3 || root[1] != u':' || root[2] != u'\\') {
        return nullptr;
    }
    const char16_t letter = AsciiUpper(root[0]);
    auto it = drives.find(letter);
    return it == drives.end() ? nullptr : &it->second;
}

std::uint32_t FakeVolumes::DriveType(std::u16string_view root) {
    const FakeDrive* drive = Drive(root);
    return drive ? drive->type : drivetype::kNoRootDir;
}

Status FakeVolumes::DiskFreeSpace(std::u16string_view root) {
    const FakeDrive* drive = Drive(root);
    if (drive == nullptr) {
        return kPathNotFound;
    }
    return drive->ready ? kSuccess : kNotReady;
}

FakeVolume& FakeVolumes::AddVolume(std::vector<std::u16string> mountPaths) {
    char number[16];
    std::snprintf(number, sizeof number, "%012d", nextVolumeNumber_++);
    std::u16string name = u"\\\\?\\Volume{00000000-0000-0000-0000-";
    name.append(number, number + 12);
    name += u"}\\";
    volumes.push_back(FakeVolume{std::move(name), std::move(mountPaths), kSuccess, std::nullopt});
    return volumes.back();
}

FakeVolume* FakeVolumes::FindVolume(std::u16string_view name) {
    for (FakeVolume& volume : volumes) {
        if (volume.name == name) {
            return &volume;
        }
    }
    return nullptr;
}

void FakeVolumes::SetDrive(char16_t letter, std::uint32_t type, bool ready) {
    drives[letter] = FakeDrive{type, ready};
}

void FakeVolumes::RemoveDrive(char16_t letter) {
    drives.erase(letter);
}

}  // namespace platform
