#pragma once
// The three figures of the agent, each measured against its floor side by side in one run.
#include <vector>

#include "fw_identity.h"
#include "table.h"

namespace bench {

struct EventSize {
    int entries;
    int files;
};

// Event to command: from sending the volume record to the target's receiving the command, with
// `entries` launcher entries and a root of `files` files; against FloorEvent.
std::vector<Figure> MeasureEvent(const std::vector<EventSize>& sizes, int runs);

// Idle footprint `idleSeconds` after start, and wake-ups over `wakeSeconds` after that; against
// the bare tray program started at the same moment.
std::vector<Figure> MeasureIdle(int runs, int idleSeconds, int wakeSeconds);
// P2 after one event: `busySeconds` after it (the worker waits for more) and `restSeconds` later.
std::vector<Figure> MeasureRestAfterEvent(int runs, int busySeconds, int restSeconds);

// Start: from process start to the icon in the notification area; and a bare process start
// ("kill" with nothing to stop against the bare program's immediate end).
std::vector<Figure> MeasureStart(int runs);

struct AnswerSizes {
    int runs;
    int slowStartSeconds;  // the started program's window comes after this long
    int matchEntries;      // the match: entries of one element of two alternatives
    int matchFiles;        // on a medium of this many files
};

// The slowest answer of the agent's thread to a sent WM_NULL (one every 20 ms) while a started
// program comes up slowly, while a device request hangs and while a medium of many files is
// matched; against a bare window probed the same way at the same time.
std::vector<Figure> MeasureSlowestAnswer(const AnswerSizes& sizes);

// The agent's class, icon, and programs of the build folder.
inline constexpr wchar_t kAgentProgram[] = L"prg517u.exe";
inline constexpr wchar_t kAgentClass[] = FW_WIDE(FW_WINDOW_CLASS);
inline constexpr wchar_t kBareProgram[] = L"fw_bench_bare_tray.exe";
inline constexpr wchar_t kBareClass[] = L"FW_BENCH_BARE_TRAY";
inline constexpr unsigned kTrayIconId = 100;

}  // namespace bench
