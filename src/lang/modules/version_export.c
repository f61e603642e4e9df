/* The code of a language module: its version export and an entry point that does nothing. The
   module is linked without any runtime library, so that it needs nothing beside itself; the
   compiler is told not to turn the copy loop into a library call. */
#include <stddef.h> /* wchar_t: the compiler's own header, no library behind it */

#include "fw_identity.h"

/* The agent accepts a module only when this text equals its own part number and version. */
static const wchar_t kProgVersion[] = FW_WIDE(FW_MODULE_VERSION);

/* Writes the version text into the caller's buffer of `capacity` characters, cut to fit and
   always zero-terminated; answers the number of characters written. cdecl: the caller removes
   the arguments. */
__declspec(dllexport) int __cdecl GetProgVersion(wchar_t* buffer, int capacity) {
    int length = 0;
    if (buffer == 0 || capacity <= 0) {
        return 0;
    }
    while (length < capacity - 1 && kProgVersion[length] != L'\0') {
        buffer[length] = kProgVersion[length];
        ++length;
    }
    buffer[length] = L'\0';
    return length;
}

/* DllMain without a runtime: nothing to set up or tear down. */
int __stdcall ModuleEntry(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
