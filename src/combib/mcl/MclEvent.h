#pragma once
// An event object. It starts as an unnamed auto-reset event of its own; the application turns it
// into the named stop event that an uninstaller's "kill" sets and the running agent polls.
#include <cstdint>

#include "combib/mcl/MclKernel.h"
#include "fw_identity.h"

namespace mcl {
// In the session's own namespace, with a security descriptor that only this user may open, so
// that agents of different logged-on users neither see nor stop each other.
inline constexpr char16_t kStopEventName[] = FW_U16("Local\\" FW_STOP_EVENT);

// What a "kill" achieved.
enum class StopRequest {
    kSignalled,  // the running agent's stop event is set
    kNoAgent,    // no object holds the name: no agent runs in this logon
    kFailed,     // the name is held by an object this process cannot set (another kind of
                 // object, or one it may not open)
};
}  // namespace mcl

class CMclEvent : public CMclKernel {
public:
    // Creates an unnamed, auto-reset, non-signalled event; raises CMclError (line 23) when the
    // system gives none.
    explicit CMclEvent(platform::IKernelObjects& kernelObjects);
    ~CMclEvent() override = default;

    // Replaces the held event by the named stop event: opens it when some process holds it,
    // else creates it (auto-reset, non-signalled). Raises CMclError (line 65) when neither works.
    void OpenOrCreateStopEvent();

    // Sets the stop event of the running agent, if there is one, without creating it, waiting
    // or raising; the held event stays as it is.
    mcl::StopRequest SignalRunningAgent();

    // Signals the event; setting it again while it is signalled changes nothing.
    bool Set();
    // Looks at the event without waiting: waitresult::kObject0 when it was signalled, which,
    // the event being auto-reset, also consumes the signal.
    std::uint32_t Poll();
};
