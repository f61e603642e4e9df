#pragma once
// Wake-ups of a process: how often its threads went to sleep and were woken again. Windows
// keeps no such count per process that a program can read without special rights; under Wine
// every Windows process is a Linux process, whose kernel counts the voluntary context switches
// of each thread in /proc, reachable through drive Z:.
#include <optional>
#include <string>

namespace bench {

// The sum of the voluntary context switches of every thread of the process whose command line
// starts with the program path; none when not under Wine or not found.
std::optional<long long> VoluntarySwitches(const std::wstring& programPath);

}  // namespace bench
