#pragma once
// In-memory volumes and drives: volumes with their mount paths (or a raw answer for malformed
// replies), logical drives with a type and whether a medium is ready. Answers with the system's
// status codes and lengths, which the volumes contract suite checks against the real calls.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/volumes.h"

namespace platform {

// A reply of VolumePathNames given character by character: as many of `chars` as fit are
// copied, and `status` and `returned` are answered as they stand.
struct RawPathAnswer {
    std::u16string chars;
    std::uint32_t returned = 0;
    Status status = kSuccess;
};

struct FakeVolume {
    std::u16string name;                     // "\\?\Volume{...}\"
    std::vector<std::u16string> mountPaths;  // each ending with a backslash
    Status failure = kSuccess;               // VolumePathNames fails with this
    std::optional<RawPathAnswer> raw;        // replaces the answer built from mountPaths
};

struct FakeDrive {
    std::uint32_t type = drivetype::kFixed;
    bool ready = true;  // a medium is in the drive
};

class FakeVolumes final : public IVolumes {
public:
    bool HasVolumePathNamesFunction() override { return hasVolumePathNamesFunction; }
    Status FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) override;
    Status NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) override;
    Status CloseVolumeFind(VolumeFindHandle find) override;
    Status VolumePathNames(std::u16string_view volumeName, char16_t* paths, std::uint32_t pathChars,
                           std::uint32_t* returnedChars) override;
    std::uint32_t LogicalDrives() override;
    std::uint32_t DriveType(std::u16string_view root) override;
    Status DiskFreeSpace(std::u16string_view root) override;

    // --- Set-up and inspection ---

    // Adds a volume with a generated name and the given mount paths; answers it for changes
    // (valid until the next volume is added).
    FakeVolume& AddVolume(std::vector<std::u16string> mountPaths);
    FakeVolume* FindVolume(std::u16string_view name);
    // Drive letter 'A' to 'Z'.
    void SetDrive(char16_t letter, std::uint32_t type, bool ready = true);
    void RemoveDrive(char16_t letter);

    bool hasVolumePathNamesFunction = true;
    Status firstVolumeFailure = kSuccess;  // FirstVolume fails with this
    std::vector<FakeVolume> volumes;       // in enumeration order
    std::map<char16_t, FakeDrive> drives;  // by letter

    // The capacity of every VolumePathNames call, in order.
    std::vector<std::uint32_t> pathBufferSizes;
    std::size_t OpenFindCount() const { return finds_.size(); }

private:
    Status CopyName(std::size_t index, char16_t* name, std::uint32_t nameChars) const;
    const FakeDrive* Drive(std::u16string_view root) const;

    std::map<VolumeFindHandle, std::size_t> finds_;  // next volume index
    VolumeFindHandle nextFind_ = 0x100;
    int nextVolumeNumber_ = 1;
};

}  // namespace platform
