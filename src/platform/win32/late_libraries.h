#pragma once
// The system libraries that the agent needs only for part of what it does: the common controls
// (the chooser's list view, the subclassing of controls), the visual styles (the check boxes'
// drawing), the accessibility runtime with the COM libraries (the objects served to screen
// readers). None of them is in the program's import table: a library imported at load that is
// not one of the system's known DLLs is looked for first in the program's own folder, before the
// program can restrict its search, and each of these costs the start time and memory that an
// agent without a screen reader or a chooser on screen never uses.
//
// Each library is loaded from the system folder at the first call of one of its functions below
// and stays loaded until the process ends (a window of the program may call into it until then:
// a subclass, a theme); its functions are looked up by name once. When a library or a function
// cannot be had, each call answers as stated beside it: a defined fallback, never a crash.
#include "platform/win32/win32.h"
// The system's declarations of the types below, after <windows.h>.
#include <commctrl.h>
#include <oleacc.h>
#include <uxtheme.h>

#include <string_view>

namespace platform::win32 {

// One loaded module, owned: freed when the object goes. Loaded from the system folder only.
class SystemLibrary {
public:
    explicit SystemLibrary(std::wstring_view name);
    ~SystemLibrary();
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    HMODULE Handle() const { return module_; }
    // The function of that name as `Function`; null when the library or the function is missing.
    template <typename Function>
    Function Find(const char* name) const {
        return module_ != nullptr ? reinterpret_cast<Function>(
                                        reinterpret_cast<void*>(::GetProcAddress(module_, name)))
                                  : nullptr;
    }

private:
    HMODULE module_;
};

namespace late {

// --- Common controls (comctl32). The name goes to the loader without a folder, so that the
// version that the program's manifest asks for (6) comes through the activation context; without
// one it is the system folder's.

// The module of the common controls when it could be loaded; null otherwise.
HMODULE CommonControlsModule();
// InitCommonControlsEx for `classes`; false when the controls are not there.
bool InitCommonControls(DWORD classes);
// SetWindowSubclass; false (the window is not subclassed) when the controls are not there.
bool SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
// RemoveWindowSubclass; false when there is nothing to remove.
bool RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
// DefSubclassProc. It is only ever called from a subclass procedure, which SetWindowSubclass
// installed from the same module, so it is always there; should it not be, the window's default
// procedure answers.
LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Visual styles (uxtheme).

// IsAppThemed; false when the library is not there (classic drawing).
bool IsAppThemed();
// OpenThemeData; null when the library is not there.
HTHEME OpenThemeData(HWND window, const wchar_t* classes);
// CloseThemeData; nothing for a null theme.
void CloseThemeData(HTHEME theme);
// DrawThemeBackground; E_NOTIMPL when the library is not there.
HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                            const RECT* clip);

// --- Accessibility (oleacc) and the COM libraries (ole32, oleaut32).

// LresultFromObject; a failure (E_NOTIMPL) when the library is not there, so that no object of
// the program's own is served.
LRESULT LresultFromObject(REFIID interfaceId, WPARAM flags, IUnknown* object);
// AccessibleObjectFromWindow; E_NOTIMPL with a null object when the library is not there.
HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID interfaceId, void** out);
// SysAllocStringLen; null (out of memory) when the library is not there.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// CoInitializeEx; E_NOTIMPL (not joined) when the library is not there.
HRESULT CoInitializeEx(void* reserved, DWORD model);
// CoUninitialize, for a thread that CoInitializeEx joined.
void CoUninitialize();

}  // namespace late
}  // namespace platform::win32
