#pragma once
// The main window's own timers and the steps it posts to itself, each declared here once. A step
// carries nothing: one that another program posts makes the window look at its own state, which
// changes nothing that was not due anyway.
#include <cstdint>

namespace steps {

// Timers of the main window.
inline constexpr std::uintptr_t kPollTimer = 99;        // the stop signal, every 1500 ms
inline constexpr std::uintptr_t kLookTimer = 98;        // a started program's window, every 1 s
inline constexpr std::uintptr_t kForegroundTimer = 97;  // to the front after a double-click

// Posted steps (WM_APP + n).
inline constexpr std::uint32_t kWorkerDone = 0x8000 + 1;    // the worker's work has run
inline constexpr std::uint32_t kShowBox = 0x8000 + 2;       // the next failure box
inline constexpr std::uint32_t kOpenTrayMenu = 0x8000 + 3;  // the tray icon's menu

}  // namespace steps
