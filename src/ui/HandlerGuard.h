#pragma once
// The boundary around every message handler of the agent's windows. An invalid-argument
// exception (a bad index into an array or a text) ends only the handler that raised it: it is
// reported in a message box and the agent keeps running.
#include <stdexcept>
#include <utility>

#include "platform/message_box.h"

void ReportInvalidArgument(const std::invalid_argument& error, platform::IMessageBox& messageBox);

// Runs the handler and answers its result; after a reported exception, `fallback`.
template <typename Handler, typename Result>
Result RunGuarded(platform::IMessageBox& messageBox, Result fallback, Handler&& handler) {
    try {
        return std::forward<Handler>(handler)();
    } catch (const std::invalid_argument& error) {
        ReportInvalidArgument(error, messageBox);
        return fallback;
    }
}
