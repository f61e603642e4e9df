#include "platform/win32/late_libraries.h"

#include <string>

#include "platform/win32/dll_search.h"

namespace platform::win32 {

SystemLibrary::SystemLibrary(std::wstring_view name) : module_(LoadSystemLibrary(name)) {}

SystemLibrary::~SystemLibrary() {
    if (module_ != nullptr) {
        ::FreeLibrary(module_);
    }
}

namespace late {
namespace {

// Each library once per process, at its first use; the statics end with the process, after its
// last window.
const SystemLibrary& CommonControls() {
    static const SystemLibrary library(L"comctl32.dll");
    return library;
}
const SystemLibrary& VisualStyles() {
    static const SystemLibrary library(L"uxtheme.dll");
    return library;
}
const SystemLibrary& Accessibility() {
    static const SystemLibrary library(L"oleacc.dll");
    return library;
}
const SystemLibrary& Automation() {
    static const SystemLibrary library(L"oleaut32.dll");
    return library;
}
const SystemLibrary& Com() {
    static const SystemLibrary library(L"ole32.dll");
    return library;
}

// The three subclassing functions come together or not at all: a window subclassed through one
// module is served and released through the same.
struct Subclassing {
    using Set = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
    using Remove = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR);
    using Default = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
    Set set = nullptr;
    Remove remove = nullptr;
    Default call = nullptr;
};

const Subclassing& SubclassFunctions() {
    static const Subclassing functions = [] {
        const SystemLibrary& library = CommonControls();
        Subclassing found{library.Find<Subclassing::Set>("SetWindowSubclass"),
                          library.Find<Subclassing::Remove>("RemoveWindowSubclass"),
                          library.Find<Subclassing::Default>("DefSubclassProc")};
        return found.set && found.remove && found.call ? found : Subclassing{};
    }();
    return functions;
}

}  // namespace

HMODULE CommonControlsModule() {
    return CommonControls().Handle();
}

bool InitCommonControls(DWORD classes) {
    using Function = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    static const auto init = CommonControls().Find<Function>("InitCommonControlsEx");
    const INITCOMMONCONTROLSEX controls{sizeof controls, classes};
    return init != nullptr && init(&controls) != FALSE;
}

bool SetWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    const Subclassing& functions = SubclassFunctions();
    return functions.set != nullptr && functions.set(window, procedure, id, data) != FALSE;
}

bool RemoveWindowSubclass(HWND window, SUBCLASSPROC procedure, UINT_PTR id) {
    const Subclassing& functions = SubclassFunctions();
    return functions.remove != nullptr && functions.remove(window, procedure, id) != FALSE;
}

LRESULT DefSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Subclassing& functions = SubclassFunctions();
    return functions.call != nullptr ? functions.call(window, message, wParam, lParam)
                                     : ::DefWindowProcW(window, message, wParam, lParam);
}

bool IsAppThemed() {
    using Function = BOOL(WINAPI*)();
    static const auto themed = VisualStyles().Find<Function>("IsAppThemed");
    return themed != nullptr && themed() != FALSE;
}

HTHEME OpenThemeData(HWND window, const wchar_t* classes) {
    using Function = HTHEME(WINAPI*)(HWND, LPCWSTR);
    static const auto open = VisualStyles().Find<Function>("OpenThemeData");
    return open != nullptr ? open(window, classes) : nullptr;
}

void CloseThemeData(HTHEME theme) {
    using Function = HRESULT(WINAPI*)(HTHEME);
    static const auto close = VisualStyles().Find<Function>("CloseThemeData");
    if (theme != nullptr && close != nullptr) {
        close(theme);
    }
}

HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT* rect,
                            const RECT* clip) {
    using Function = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
    static const auto draw = VisualStyles().Find<Function>("DrawThemeBackground");
    return draw != nullptr ? draw(theme, dc, part, state, rect, clip) : E_NOTIMPL;
}

LRESULT LresultFromObject(REFIID interfaceId, WPARAM flags, IUnknown* object) {
    using Function = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
    static const auto answer = Accessibility().Find<Function>("LresultFromObject");
    return answer != nullptr ? answer(interfaceId, flags, object) : static_cast<LRESULT>(E_NOTIMPL);
}

HRESULT AccessibleObjectFromWindow(HWND window, DWORD objectId, REFIID interfaceId, void** out) {
    using Function = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);
    static const auto find = Accessibility().Find<Function>("AccessibleObjectFromWindow");
    if (find == nullptr) {
        if (out != nullptr) {
            *out = nullptr;
        }
        return E_NOTIMPL;
    }
    return find(window, objectId, interfaceId, out);
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    using Function = BSTR(WINAPI*)(const OLECHAR*, UINT);
    static const auto allocate = Automation().Find<Function>("SysAllocStringLen");
    return allocate != nullptr ? allocate(text, length) : nullptr;
}

HRESULT CoInitializeEx(void* reserved, DWORD model) {
    using Function = HRESULT(WINAPI*)(LPVOID, DWORD);
    static const auto join = Com().Find<Function>("CoInitializeEx");
    return join != nullptr ? join(reserved, model) : E_NOTIMPL;
}

void CoUninitialize() {
    using Function = void(WINAPI*)();
    static const auto leave = Com().Find<Function>("CoUninitialize");
    if (leave != nullptr) {
        leave();
    }
}

}  // namespace late
}  // namespace platform::win32
