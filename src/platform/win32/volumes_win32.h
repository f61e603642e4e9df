#pragma once
// The volumes-and-drives port over the system's calls. The mount-path call goes through the
// address looked up in "Kernel32.dll", so that its absence on an older system is an answer, not
// a failure to start.
#include "platform/volumes.h"

namespace platform {

class Win32Volumes final : public IVolumes {
public:
    bool HasVolumePathNamesFunction() override;
    Status FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) override;
    Status NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) override;
    Status CloseVolumeFind(VolumeFindHandle find) override;
    Status VolumePathNames(std::u16string_view volumeName, char16_t* paths, std::uint32_t pathChars,
                           std::uint32_t* returnedChars) override;
    std::uint32_t LogicalDrives() override;
    std::uint32_t DriveType(std::u16string_view root) override;
    Status DiskFreeSpace(std::u16string_view root) override;
};

}  // namespace platform
