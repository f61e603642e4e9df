#pragma once
// One invocation of the program, from the construction of the application object to the exit
// code, with the one error that ends the process shown to the user on the way out.
#include <functional>
#include <memory>

#include "app/SteckwartApp.h"
#include "platform/message_box.h"

// Constructs the application with `makeApp`, runs InitInstance and ExitInstance, and answers the
// exit code. A CMclError on the way is shown in an error box and ends the run with
// kExitKernelObjectError.
int RunApplication(const std::function<std::unique_ptr<CSteckwartApp>()>& makeApp,
                   platform::IMessageBox& messageBox);
