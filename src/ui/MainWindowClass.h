#pragma once
// The window class of the main window, registered once per process for the program's own module
// under the product's class name, and unregistered at exit only when this process registered it.
#include <cstdint>

#include "platform/window_class.h"

class CMainWindowClass {
public:
    // Registers the class unless an earlier registration succeeded; answers whether it is
    // registered now.
    bool Register(platform::IWindowClasses& classes);
    // Unregisters the class if Register succeeded in this process.
    void Unregister(platform::IWindowClasses& classes);
    bool IsRegistered() const { return atom_ != 0; }

private:
    std::uint16_t atom_ = 0;  // the last registration's result
};

// The one registration state of the process.
CMainWindowClass& MainWindowClass();
