#pragma once
// Starting a program from its command line, as a launcher entry gives it.
#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace platform {

inline constexpr Status kBadFormat = 11;            // ERROR_BAD_FORMAT
inline constexpr Status kOutOfMemory = 14;          // ERROR_OUTOFMEMORY
inline constexpr Status kBadExeFormat = 193;        // ERROR_BAD_EXE_FORMAT
inline constexpr Status kExeMachineMismatch = 216;  // ERROR_EXE_MACHINE_TYPE_MISMATCH
inline constexpr Status kNoSystemResources = 1450;  // ERROR_NO_SYSTEM_RESOURCES

class IProcessStart {
public:
    virtual ~IProcessStart() = default;
    // CreateProcessW of `commandLine` as it stands. With an empty `application` the system finds
    // the program in the line the way WinExec does (a quoted first word, or the shortest run of
    // words that names a file); otherwise `application` is the program, a full path with its
    // extension, and nothing is searched. Shown normally, no handles inherited, the process and
    // thread handles closed at once. kSuccess with the new process's id in `*processId`, or the
    // system's error.
    virtual Status Start(std::u16string_view application, std::u16string_view commandLine,
                         std::uint32_t* processId) = 0;
};

}  // namespace platform
