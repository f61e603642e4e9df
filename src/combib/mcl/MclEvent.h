#pragma once
// An event object. It starts as an unnamed auto-reset event of its own; the application turns it
// into the named stop event that an uninstaller's "kill" sets and the running agent polls.
#include <cstdint>

#include "combib/mcl/MclKernel.h"
#include "fw_identity.h"

namespace mcl {
// Plain name, no namespace prefix: the event lives in the local namespace of the user's logon,
// so agents of different logged-on users neither see nor stop each other.
inline constexpr char16_t kStopEventName[] = FW_U16(FW_STOP_EVENT);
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

    // Signals the event; setting it again while it is signalled changes nothing.
    bool Set();
    // Looks at the event without waiting: waitresult::kObject0 when it was signalled, which,
    // the event being auto-reset, also consumes the signal.
    std::uint32_t Poll();
};
