#pragma once
// The end of an invocation that cannot go on: the failure is shown to the user in an error box on
// the way out, and the process ends with a defined exit code instead of an exception into the
// system's frames.
#include <exception>

#include "platform/message_box.h"

// A CMclError (a kernel object the program cannot do without) is shown with its own text and
// answers kExitKernelObjectError; any other failure shows kUnexpectedErrorText and answers
// kExitUnexpectedError. Showing the box never throws in turn.
int ReportFatalFailure(const std::exception_ptr& failure,
                       platform::IMessageBox& messageBox) noexcept;
