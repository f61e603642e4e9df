// Entry point of prg517u.exe: installs the system's services behind the ports and hands over to
// the application object.
#include "platform/win32/codepage_win32.h"
#include "platform/win32/win32.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    static const platform::Win32AnsiCodePage ansiCodePage;
    platform::SetAnsiCodePage(&ansiCodePage);
    return 0;
}
