#pragma once
// What both installers do about a running agent before they replace or remove its files: ask it
// to stop through its stop event and wait until it has gone. The installers set the event
// themselves and never start the installed agent for it: they run with an administrator's
// rights, and a program started with them should be none that the folder's users could change. Kept
// free of the system so that every decision here runs in the native tests; helper_dll.cpp plays it
// against the real window, mutex, event and program.
#include <string_view>

namespace install_helper {

// The wait when the installer is given no number of seconds (the package's AGENTSTOPWAIT
// property, the setup program's /AGENTSTOPWAIT=): the agent looks at its stop event every 1.5 s,
// and a busy desktop can delay that by several seconds.
inline constexpr unsigned kDefaultStopWaitSeconds = 30;
// Larger values are cut to this: a typing error must not hold a fleet's install job for hours.
inline constexpr unsigned kMaxStopWaitSeconds = 600;
// How often the agent is looked for while the install waits.
inline constexpr unsigned kStopPollMilliseconds = 250;

// The seconds to wait for a running agent, from the text an installer was given: decimal
// digits, blanks around them allowed; anything else (an empty text too) gives the default.
unsigned StopWaitSeconds(std::u16string_view text);

// The running agent of this logon as the install sees it.
class AgentPresence {
public:
    virtual ~AgentPresence() = default;
    // Whether the agent's window or its single-instance mutex is there. The mutex lives while any
    // agent process holds it, so both together mean that no agent process is left.
    virtual bool Present() = 0;
    // Sets the agent's stop event when the event exists; does nothing otherwise.
    virtual void SignalStop() = 0;
    virtual void Pause(unsigned milliseconds) = 0;
};

// The result codes, as the setup program reads them from the helper: keep their numbers.
enum class StopOutcome {
    NotRunning = 0,   // nothing of the agent was there
    Stopped = 1,      // it was there and has gone
    StillRunning = 2  // it was still there when the wait ran out: nothing may be replaced
};

// Stops the agent and waits up to waitMilliseconds for it to go: the stop event on every look,
// which is all that the agent's own "kill" does. The event reaches an agent of any folder (an
// installation that was moved, a copy from elsewhere) and one that was still starting, which
// creates its event only after its mutex and takes the signal only at its next look.
StopOutcome StopRunningAgent(AgentPresence& agent, unsigned waitMilliseconds);

}  // namespace install_helper
