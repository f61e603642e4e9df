#pragma once
// What the Windows Installer package does about a running agent before it replaces or removes the
// agent's files: ask it to stop through its stop event and wait until it has gone. Kept free of
// the system so that every decision here runs in the native tests; custom_actions.cpp plays it
// against the real window, mutex and event.
#include <string_view>

namespace msi_actions {

// The wait when the package's AGENTSTOPWAIT property is empty or not a number, in seconds: the
// agent looks at its stop event every 1.5 s, and a busy desktop can delay that by several seconds.
inline constexpr unsigned kDefaultStopWaitSeconds = 30;
// Larger values are cut to this: a typing error must not hold a fleet's install job for hours.
inline constexpr unsigned kMaxStopWaitSeconds = 600;
// How often the agent is looked for while the install waits.
inline constexpr unsigned kStopPollMilliseconds = 250;

// The seconds to wait for a running agent, from the text of the AGENTSTOPWAIT property: decimal
// digits, blanks around them allowed; anything else gives the default.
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

enum class StopOutcome {
    NotRunning,   // nothing of the agent was there
    Stopped,      // it was there and has gone
    StillRunning  // it was still there when the wait ran out: nothing may be replaced
};

// Stops the agent and waits up to waitMilliseconds for it to go. The stop event is set again on
// every look: an agent that was still starting creates its event only after its mutex, and the
// agent takes the signal only at its next look at the event.
StopOutcome StopRunningAgent(AgentPresence& agent, unsigned waitMilliseconds);

}  // namespace msi_actions
