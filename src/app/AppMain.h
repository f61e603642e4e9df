#pragma once
// The end of an invocation that cannot go on: the failure is shown to the user in an error box on
// the way out, and the process ends with a defined exit code instead of an exception into the
// system's frames.
#include <exception>

#include "platform/message_box.h"
#include "platform/process_info.h"

// How a failure is told. An installer's action ("regserver", "unregserver", "kill") may run
// where nobody can answer a box (a silent install, the system's session): its exit code alone
// tells.
enum class FailureNotice { kBox, kExitCodeOnly };
// The notice for this invocation, from its command-line arguments. Never throws: when even that
// cannot be decided, no box.
FailureNotice FailureNoticeFor(const platform::IProcessInfo& process) noexcept;

// A CMclError (a kernel object the program cannot do without) is shown with its own text and
// answers kExitKernelObjectError; any other failure shows kUnexpectedErrorText and answers
// kExitUnexpectedError. Showing the box never throws in turn; with kExitCodeOnly no box is
// shown.
int ReportFatalFailure(const std::exception_ptr& failure, platform::IMessageBox& messageBox,
                       FailureNotice notice = FailureNotice::kBox) noexcept;
