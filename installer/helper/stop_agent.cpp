#include "helper/stop_agent.h"

#include <algorithm>

namespace install_helper {

unsigned StopWaitSeconds(std::u16string_view text) {
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return kDefaultStopWaitSeconds;
    }
    unsigned seconds = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            // One wrong character discards the digits already read: "12x" gives 30, not 12.
            return kDefaultStopWaitSeconds;
        }
        // Saturates instead of wrapping, so that a long row of digits is a long wait, not a short.
        seconds = std::min(seconds * 10 + static_cast<unsigned>(c - u'0'), kMaxStopWaitSeconds);
    }
    return seconds;
}

StopOutcome StopRunningAgent(AgentPresence& agent, unsigned waitMilliseconds) {
    if (!agent.Present()) {
        return StopOutcome::NotRunning;
    }
    unsigned waited = 0;
    for (;;) {
        agent.SignalStop();
        if (waited >= waitMilliseconds) {
            return StopOutcome::StillRunning;
        }
        const unsigned step = std::min(kStopPollMilliseconds, waitMilliseconds - waited);
        agent.Pause(step);
        waited += step;
        if (!agent.Present()) {
            return StopOutcome::Stopped;
        }
    }
}

}  // namespace install_helper
