#pragma once
// The boundary around every message handler of the agent's windows. No exception may unwind
// through the system's frames: an invalid-argument exception (a bad index into an array or a
// text) and any other failure end only the handler that raised it. The failure is reported in a
// message box, the message gets the caller's fallback answer, and the agent keeps running.
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/message_box.h"

void ReportInvalidArgument(const std::invalid_argument& error, platform::IMessageBox& messageBox);
// Any other exception: `error` is null when it was not derived from std::exception.
void ReportHandlerFailure(const std::exception* error, platform::IMessageBox& messageBox);

// Runs the handler and answers its result; after a reported exception, `fallback`.
template <typename Handler, typename Result>
Result RunGuarded(platform::IMessageBox& messageBox, Result fallback, Handler&& handler) noexcept {
    try {
        return std::forward<Handler>(handler)();
    } catch (const std::invalid_argument& error) {
        ReportInvalidArgument(error, messageBox);
    } catch (const std::exception& error) {
        ReportHandlerFailure(&error, messageBox);
    } catch (...) {
        ReportHandlerFailure(nullptr, messageBox);
    }
    return fallback;
}
