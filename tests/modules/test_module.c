/* A language module that is wrong on purpose, in one of three ways chosen at build time:
   FW_WRONG_VERSION answers a version text in other letter case, FW_NO_EXPORT has no version
   export, and the no-201 variant (see test_module.rc) answers the right version. */
#include <stddef.h>

#include "test_module_texts.h"

#ifndef FW_NO_EXPORT
#ifdef FW_WRONG_VERSION
static const wchar_t kVersion[] = L"" FW_TEST_WRONG_VERSION;
#else
static const wchar_t kVersion[] = L"" FW_TEST_RIGHT_VERSION;
#endif

__declspec(dllexport) int __cdecl GetProgVersion(wchar_t* buffer, int capacity) {
    int length = 0;
    if (buffer == 0 || capacity <= 0) {
        return 0;
    }
    while (length < capacity - 1 && kVersion[length] != L'\0') {
        buffer[length] = kVersion[length];
        ++length;
    }
    buffer[length] = L'\0';
    return length;
}
#else
/* Something else to export, so that the module has an export table without the version. */
__declspec(dllexport) int __cdecl GetSomethingElse(void) {
    return 0;
}
#endif

int __stdcall ModuleEntry(void* instance, unsigned long reason, void* reserved) {
    (void)instance;
    (void)reason;
    (void)reserved;
    return 1;
}
