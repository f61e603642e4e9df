#pragma once
// The world of the event figure: launcher entries in the user part of the registry and a medium
// with a given number of files. The user's own launcher key is kept aside and put back.
#include <string>

#include "platform/win32/win32.h"

namespace bench {

// The window class of the claiming entry (the target's), and the file it claims.
inline constexpr wchar_t kTargetClass[] = L"FwBenchTarget";
inline constexpr wchar_t kClaimedFile[] = L"claimed.abc";

class LauncherEntries {
public:
    LauncherEntries();   // moves the existing launcher key aside
    ~LauncherEntries();  // removes the entries written and restores the key
    LauncherEntries(const LauncherEntries&) = delete;
    LauncherEntries& operator=(const LauncherEntries&) = delete;

    // Replaces every entry by `count` entries, each with `elements` file elements of two
    // alternatives that find nothing; the last one (of the target's class) claims the claimed file
    // in its last alternative, so that every alternative of every entry is searched.
    bool Write(int count, int elements = 3);
    // Adds one entry of the bench (its key starts with "FwBench", so the next Write removes it).
    bool Add(const std::wstring& key, const std::wstring& prog, const std::wstring& files,
             const std::wstring& devs);

private:
    bool saved_ = false;
};

// Maps the drive letter ("M:") to a folder of the build unless it is there already (under Wine
// the runner links it), and fills its root with exactly `files` files, one of them the claimed
// one. False when the medium cannot be made.
bool PrepareMedium(const std::wstring& drive, int files);

// Tells the agent's window that a medium arrived in `drive` ("M:"), with the volume record that
// the system broadcasts, and waits at most `milliseconds` for the answer. False when it did not
// answer in time.
bool SendVolumeArrival(HWND agent, const std::wstring& drive, DWORD milliseconds);

}  // namespace bench
