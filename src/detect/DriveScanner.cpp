#include "detect/DriveScanner.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

namespace {

constexpr std::uint32_t kFirstPathBufferChars = 1024;
constexpr std::uint32_t kVolumeNameChars = 256;

bool Contains(const std::vector<std::u16string>& paths, std::u16string_view path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The text of a buffer up to its first zero, and never past its end.
std::u16string_view UpToZero(const char16_t* text, std::size_t capacity) {
    std::u16string_view whole(text, capacity);
    return whole.substr(0, whole.find(u'\0'));
}

// Drive types that can hold a medium worth looking at; network drives and drives without a
// root folder are left out.
bool IsScannedDriveType(std::uint32_t type) {
    using namespace platform::drivetype;
    return type == kRemovable || type == kFixed || type == kCdrom || type == kRamdisk;
}

}  // namespace

// One scan in progress: the paths listed so far and the last of them that was new.
class CDriveScanner::Scan {
public:
    Scan(const std::vector<std::u16string>& known, std::u16string& lastNewPath)
        : known_(known), lastNewPath_(lastNewPath) {}

    void Add(std::u16string_view path) {
        found.emplace_back(path);
        if (!Contains(known_, path)) {
            result.assign(path);
            lastNewPath_.assign(path);
        }
    }

    std::vector<std::u16string> found;
    std::u16string result;

private:
    const std::vector<std::u16string>& known_;
    std::u16string& lastNewPath_;
};

std::u16string CDriveScanner::ScanDrives() {
    Scan scan(knownPaths, lastNewPath);
    if (volumes_.HasVolumePathNamesFunction()) {
        ListVolumeMountPaths(scan);
    } else {
        ListDriveRoots(scan);
    }
    if (!lastNewPath.empty()) {
        lastNewPathKnown = Contains(knownPaths, lastNewPath);
    }
    knownPaths = std::move(scan.found);
    return std::move(scan.result);
}

void CDriveScanner::ListVolumeMountPaths(Scan& scan) {
    std::vector<char16_t> paths;
    try {
        paths.resize(kFirstPathBufferChars);
    } catch (const std::bad_alloc&) {
        return;  // no volume is listed
    }

    std::array<char16_t, kVolumeNameChars> name{};
    platform::VolumeFindHandle handle = platform::kNoVolumeFind;
    if (volumes_.FirstVolume(name.data(), kVolumeNameChars, &handle) != platform::kSuccess) {
        return;
    }
    platform::VolumeFind find(volumes_, handle);
    do {
        std::u16string_view volumeName = UpToZero(name.data(), name.size());
        auto capacity = static_cast<std::uint32_t>(paths.size());
        std::uint32_t returned = 0;
        platform::Status status =
            volumes_.VolumePathNames(volumeName, paths.data(), capacity, &returned);
        if (status == platform::kMoreData) {
            // The larger buffer serves the following volumes too. When it cannot be had, this
            // volume is left out and the old buffer stays.
            try {
                std::vector<char16_t> larger(returned);
                paths = std::move(larger);
            } catch (const std::bad_alloc&) {
                continue;
            }
            capacity = static_cast<std::uint32_t>(paths.size());
            status = volumes_.VolumePathNames(volumeName, paths.data(), capacity, &returned);
        }
        if (status != platform::kSuccess || returned == 0) {
            continue;  // unreadable volumes count as absent
        }
        // Only paths whose terminator lies within the returned length and the buffer count; an
        // unterminated rest is not a path.
        std::u16string_view list(paths.data(), std::min(returned, capacity));
        std::size_t start = 0;
        while (start < list.size()) {
            std::size_t end = list.find(u'\0', start);
            if (end == std::u16string_view::npos || end == start) {
                break;
            }
            scan.Add(list.substr(start, end - start));
            start = end + 1;
        }
    } while (volumes_.NextVolume(find.Get(), name.data(), kVolumeNameChars) == platform::kSuccess);
}

void CDriveScanner::ListDriveRoots(Scan& scan) {
    std::uint32_t drives = volumes_.LogicalDrives();
    for (int bit = 0; bit < 26; ++bit) {
        if ((drives & (1u << bit)) == 0) {
            continue;
        }
        const char16_t root[] = {static_cast<char16_t>(u'A' + bit), u':', u'\\'};
        std::u16string_view rootPath(root, 3);
        if (!IsScannedDriveType(volumes_.DriveType(rootPath))) {
            continue;
        }
        // A drive without a ready medium is left out, so that the medium's later arrival
        // counts as new.
        if (volumes_.DiskFreeSpace(rootPath) != platform::kSuccess) {
            continue;
        }
        scan.Add(rootPath);
    }
}
