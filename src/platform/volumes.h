#pragma once
// The volumes-and-drives port: volume enumeration, the mount paths of a volume, logical drives,
// drive types and readiness. It speaks the system's terms (character buffers with their
// capacity, returned lengths, status codes) so that the drive scan can keep each call's exact
// behaviour, including how it grows its buffer.
#include <cstdint>
#include <string_view>

#include "platform/port_handle.h"
#include "platform/status.h"

namespace platform {

// An open volume enumeration; 0 is none.
using VolumeFindHandle = std::uintptr_t;
inline constexpr VolumeFindHandle kNoVolumeFind = 0;

namespace drivetype {
inline constexpr std::uint32_t kUnknown = 0;    // DRIVE_UNKNOWN
inline constexpr std::uint32_t kNoRootDir = 1;  // DRIVE_NO_ROOT_DIR
inline constexpr std::uint32_t kRemovable = 2;  // DRIVE_REMOVABLE
inline constexpr std::uint32_t kFixed = 3;      // DRIVE_FIXED
inline constexpr std::uint32_t kRemote = 4;     // DRIVE_REMOTE
inline constexpr std::uint32_t kCdrom = 5;      // DRIVE_CDROM
inline constexpr std::uint32_t kRamdisk = 6;    // DRIVE_RAMDISK
}  // namespace drivetype

class IVolumes {
public:
    virtual ~IVolumes() = default;

    // Whether "Kernel32.dll" can be loaded and exports GetVolumePathNamesForVolumeNameW; the
    // library is freed again before answering. Older systems lack the function.
    virtual bool HasVolumePathNamesFunction() = 0;

    // FindFirstVolumeW. `nameChars` is the capacity of `name` in characters, terminator
    // included; a name that does not fit gives kFilenameExcedRange. On failure `*find` is
    // kNoVolumeFind.
    virtual Status FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) = 0;
    // FindNextVolumeW: past the last volume, kNoMoreFiles.
    virtual Status NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) = 0;
    // FindVolumeClose.
    virtual Status CloseVolumeFind(VolumeFindHandle find) = 0;

    // GetVolumePathNamesForVolumeNameW. The answer in `paths` is a list of zero-terminated mount
    // paths ended by an empty one. On success `*returnedChars` is the number of characters
    // written, both terminators included; when the list does not fit into `pathChars`
    // characters the call fails with kMoreData and `*returnedChars` is the length needed.
    virtual Status VolumePathNames(std::u16string_view volumeName, char16_t* paths,
                                   std::uint32_t pathChars, std::uint32_t* returnedChars) = 0;

    // GetLogicalDrives: bit 0 is drive A.
    virtual std::uint32_t LogicalDrives() = 0;
    // GetDriveTypeW of a root such as "E:\".
    virtual std::uint32_t DriveType(std::u16string_view root) = 0;
    // GetDiskFreeSpaceExW without outputs: kSuccess when the drive holds a ready medium,
    // otherwise the system's error (no medium, drive not ready, no such drive).
    virtual Status DiskFreeSpace(std::u16string_view root) = 0;
};

// Owns an open volume enumeration and closes it.
struct VolumeFindTraits : PortHandleTraits<IVolumes, VolumeFindHandle, kNoVolumeFind> {
    static void Close(IVolumes& volumes, VolumeFindHandle find) { volumes.CloseVolumeFind(find); }
};
using VolumeFind = PortHandle<VolumeFindTraits>;

}  // namespace platform
