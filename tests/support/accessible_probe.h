#pragma once
// Reads a window's accessibility object as a screen reader does (AccessibleObjectFromWindow,
// in the test's process or across processes), and hears its events (SetWinEventHook).
#include <ostream>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

#include <ole2.h>
#include <oleacc.h>

namespace probe {

// IAccessible's identity, spelled out: MinGW's import library of oleacc has only a stub of it.
inline constexpr IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// One reference to a COM object, released at the end.
template <typename T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { Reset(); }
    void Reset() {
        if (object_ != nullptr) {
            object_->Release();
            object_ = nullptr;
        }
    }
    T** Out() {
        Reset();
        return &object_;
    }
    T* operator->() const { return object_; }
    T* Get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T* object_ = nullptr;
};

struct Element {
    std::wstring name;
    long role = 0;
    long state = 0;
    bool operator==(const Element&) const = default;
};

// For the messages of failed checks: the name (its characters as \u escapes beyond ASCII), the
// role and the state bits in hexadecimal.
inline void PrintTo(const Element& element, std::ostream* out) {
    *out << '"';
    for (wchar_t c : element.name) {
        if (c >= 0x20 && c < 0x7F) {
            *out << static_cast<char>(c);
        } else {
            *out << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
    }
    *out << "\" role 0x" << std::hex << element.role << " state 0x" << element.state << std::dec;
}

inline VARIANT Child(long id) {
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// The object of a window's client area; empty when the window offers none.
inline bool ClientObject(HWND window, ComRef<IAccessible>& object) {
    return SUCCEEDED(::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                                  kIidAccessible,
                                                  reinterpret_cast<void**>(object.Out())));
}

inline Element Read(IAccessible* object, long id) {
    Element element;
    BSTR name = nullptr;
    if (object->get_accName(Child(id), &name) == S_OK && name != nullptr) {
        element.name.assign(name, ::SysStringLen(name));
    }
    ::SysFreeString(name);
    VARIANT value;
    ::VariantInit(&value);
    if (SUCCEEDED(object->get_accRole(Child(id), &value)) && value.vt == VT_I4) {
        element.role = value.lVal;
    }
    ::VariantClear(&value);
    if (SUCCEEDED(object->get_accState(Child(id), &value)) && value.vt == VT_I4) {
        element.state = value.lVal;
    }
    ::VariantClear(&value);
    return element;
}

inline long ChildCount(IAccessible* object) {
    long count = -1;
    return SUCCEEDED(object->get_accChildCount(&count)) ? count : -1;
}

// The elements of children 1 .. count.
inline std::vector<Element> Children(IAccessible* object) {
    std::vector<Element> children;
    for (long id = 1; id <= ChildCount(object); ++id) {
        children.push_back(Read(object, id));
    }
    return children;
}

// The events of one kind that the system reports while it lives, from every process, read
// through the thread's messages (the test pumps them with Pump).
class WinEvents {
public:
    struct Event {
        DWORD event;
        HWND window;
        LONG object;
        LONG child;
        bool operator==(const Event&) const = default;
    };

    explicit WinEvents(DWORD event) {
        Current() = this;
        hook_ = ::SetWinEventHook(event, event, nullptr, Proc, 0, 0, WINEVENT_OUTOFCONTEXT);
    }
    ~WinEvents() {
        if (hook_ != nullptr) {
            ::UnhookWinEvent(hook_);
        }
        Current() = nullptr;
    }
    WinEvents(const WinEvents&) = delete;
    WinEvents& operator=(const WinEvents&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    // Lets the thread's messages, and so the events, arrive.
    static void Pump() {
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // The events of one window.
    std::vector<Event> Of(HWND window) const {
        std::vector<Event> of;
        for (const Event& e : seen) {
            if (e.window == window) {
                of.push_back(e);
            }
        }
        return of;
    }

    std::vector<Event> seen;

private:
    static WinEvents*& Current() {
        static WinEvents* current = nullptr;
        return current;
    }
    static void CALLBACK Proc(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                              DWORD, DWORD) {
        if (Current() != nullptr) {
            Current()->seen.push_back({event, window, object, child});
        }
    }

    HWINEVENTHOOK hook_ = nullptr;
};

}  // namespace probe
