/*
 * Ties the release of a system handle to the lifetime of a C++ object. Ownership moves between
 * objects by leaving Traits::Invalid() in the source, and Traits::IsValid decides whether Reset,
 * which the destructor also uses, has something to close. A new kind of handle needs just a traits
 * struct with these functions and its handle type.
 */
#pragma once
// Owns one system handle and releases it; the traits say how to release a kind of handle and
// which values mean "none".
#include <utility>

#include "platform/win32/win32.h"

namespace platform::win32 {

template <typename Traits>
class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() = default;
    // Takes ownership: nothing else may close the handle from here on.
    explicit ScopedHandle(Handle handle) : handle_(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, Traits::Invalid())) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            // The argument is evaluated first, so the source is already empty when the old handle
            // is closed.
            Reset(std::exchange(other.handle_, Traits::Invalid()));
        }
        return *this;
    }
    // A copy would close the same handle a second time.
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Reset(); }

    // Lends the handle; this object still closes it.
    Handle Get() const { return handle_; }
    bool IsValid() const { return Traits::IsValid(handle_); }
    explicit operator bool() const { return IsValid(); }
    // Gives up ownership without closing, so the caller must release the result.
    Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
    // Closes the old handle before storing the new one, so the new one must not be the handle
    // already held.
    void Reset(Handle handle = Traits::Invalid()) {
        if (Traits::IsValid(handle_)) {
            Traits::Close(handle_);
        }
        handle_ = handle;
    }

private:
    Handle handle_ = Traits::Invalid();
};

// Kernel objects: null and INVALID_HANDLE_VALUE both mean none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return nullptr; }
    // Both values are checked because system calls differ in how they fail: CreateFileW returns
    // INVALID_HANDLE_VALUE, CreateEventW null.
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::CloseHandle(h); }
};
using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;

// Search handles come from FindFirstFileW and need FindClose, not CloseHandle.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { ::FindClose(h); }
};
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;

struct RegKeyTraits {
    using Handle = HKEY;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::RegCloseKey(h); }
};
using ScopedRegKey = ScopedHandle<RegKeyTraits>;

// FreeLibrary drops one load reference, so this fits handles from LoadLibrary calls, not those
// from GetModuleHandleW, which add none.
struct ModuleTraits {
    using Handle = HMODULE;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::FreeLibrary(h); }
};
using ScopedModule = ScopedHandle<ModuleTraits>;

// For icons the program created; shared ones, as from LoadIconW, must not be destroyed.
struct IconTraits {
    using Handle = HICON;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyIcon(h); }
};
using ScopedIcon = ScopedHandle<IconTraits>;

// A menu assigned to a window is destroyed with it, so call Release() once it has been assigned.
struct MenuTraits {
    using Handle = HMENU;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyMenu(h); }
};
using ScopedMenu = ScopedHandle<MenuTraits>;

// DestroyWindow works only on the thread that created the window.
struct WindowTraits {
    using Handle = HWND;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::DestroyWindow(h); }
};
using ScopedWindow = ScopedHandle<WindowTraits>;

}  // namespace platform::win32
