#pragma once
// Where the process looks for DLLs. A bare DLL name is otherwise searched for in the current
// folder and along the PATH as well, where anybody may have put a file of that name.
#include <string_view>

#include "platform/win32/win32.h"

namespace platform::win32 {

// Limits the search of every later load by name to the program's folder and the system folder.
// Called first thing in the process, before anything is loaded.
void RestrictDllSearch();

// A system library (for example L"setupapi.dll") from the system folder and nowhere else; null
// when it cannot be loaded there.
HMODULE LoadSystemLibrary(std::wstring_view name);

// A module by its full path; its own dependencies come from its folder and the system folder
// only. Null for a path that is not absolute.
HMODULE LoadModuleByFullPath(std::wstring_view fullPath);

}  // namespace platform::win32
