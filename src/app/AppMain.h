#pragma once
// One invocation of the program, from the construction of the application object to the exit
// code, with the error that ends the process shown to the user on the way out. No exception
// leaves it.
#include <functional>
#include <memory>

#include "app/SteckwartApp.h"
#include "platform/message_box.h"

// Constructs the application with `makeApp`, runs InitInstance and ExitInstance, and answers the
// exit code. A CMclError on the way is shown in an error box and ends the run with
// kExitKernelObjectError; any other exception shows kUnexpectedErrorText and ends it with
// kExitUnexpectedError.
int RunApplication(const std::function<std::unique_ptr<CSteckwartApp>()>& makeApp,
                   platform::IMessageBox& messageBox) noexcept;
