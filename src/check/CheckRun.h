#pragma once
// The check tool's run: reads its arguments, loads the configuration as the agent does (without
// changing the registry), runs the agent's own matcher in a dry run or checks the entries, and
// answers the text to write and the exit code. Nothing is launched and no atom is created.
//
//   prg517u-check <root>               a drive root or any folder: which entries claim it, why
//   prg517u-check --device <path>      a device interface path: identity, key, claiming entries
//   prg517u-check --lint               faults in the entries, without an event
//   --json                             one JSON document instead of text, in every mode
//   --help, -h, --version              the usage or the version on standard output
//
// Exit code: 0 something claims (lint: nothing found), 1 nothing claims (lint: findings), 2 bad
// usage or a configuration that cannot be read.
#include <string>
#include <vector>

#include "detect/DeviceIdentity.h"
#include "platform/file_search.h"
#include "platform/registry.h"
#include "platform/volumes.h"

namespace check {

inline constexpr int kExitClaimed = 0;
inline constexpr int kExitNothing = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitAnswered = 0;  // --help and --version

struct CheckPorts {
    platform::IRegistry& registry;  // read only: the tool never changes it
    platform::IFileSearch& files;
    CDeviceIdentityParser& devices;
    // The drive type of a medium, for the policies that tell drive types apart; without it
    // every medium counts as of unknown type.
    platform::IVolumes* volumes = nullptr;
};

struct CheckOutput {
    int exitCode = kExitUsage;
    std::u16string out;  // for standard output
    std::u16string err;  // for standard error
};

// `arguments` without the program's own name.
CheckOutput RunCheck(const std::vector<std::u16string>& arguments, CheckPorts ports);

}  // namespace check
