#pragma once
// The messages of the main window that are the agent's, not the view's, as the window's host
// hands them to the core: the system's device and media events, the worker's results, the
// agent's timers, a target's answer and the end of the logon. The host passes each on as it
// arrived, once the message filter has let it through.
#include <cstdint>

#include "launch/WindowSteps.h"

class IAgentMessages {
public:
    // The agent's own message numbers besides the system's.
    static constexpr std::uint32_t kShellMediaMessage = 0x0400 + 88;  // the shell's media events
    static constexpr std::uint32_t kTargetAckMessage = 0x0402;        // a target's answer
    static constexpr std::uint32_t kWorkerDoneMessage = steps::kWorkerDone;

    virtual ~IAgentMessages() = default;

    // The window exists: the agent starts (notifications, configuration, the media present,
    // the stop signal's poll).
    virtual void Start() = 0;
    // WM_DEVICECHANGE: the event and the record behind lParam as the system hands it over (null
    // when the event carries none).
    virtual bool OnDeviceChange(std::uint32_t event, const void* record) = 0;
    // The shell's media message, its parameters as they arrived.
    virtual std::intptr_t OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The worker's step: the results that have come back.
    virtual void OnWorkerDone() = 0;
    // WM_TIMER; false when the timer is not the agent's.
    virtual bool OnTimer(std::uintptr_t id) = 0;
    // A target gave a command back (anybody may send this message).
    virtual void OnTargetAck(std::intptr_t lParam) = 0;
    // WM_QUERYENDSESSION: whether the logon may end.
    virtual bool OnQueryEndSession() = 0;
    // WM_ENDSESSION: `ending` when the logon ends (or Restart Manager closes the agent).
    virtual void OnEndSession(bool ending) = 0;
    // WM_DESTROY: the window goes; whatever has not ended yet ends now.
    virtual void OnWindowDestroyed() = 0;
};
