#include "ui/win32/accessible_lines_win32.h"

#include "platform/win32/com_apartment.h"
#include "platform/win32/late_libraries.h"

#include <ole2.h>
#include <oleacc.h>

#include <atomic>
#include <string>

#include "lang/AccessKeys.h"

namespace {

// IAccessible's identity, spelled out: MinGW's import library of oleacc supplies it only as an
// import stub, against which every QueryInterface would fail.
constexpr IID kIidAccessible = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// A BSTR of a text; E_OUTOFMEMORY when none can be made.
HRESULT ToBstr(const std::u16string& text, BSTR* out) {
    *out = platform::win32::late::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                                    static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// VariantInit without the automation library: an empty variant.
void InitVariant(VARIANT* out) {
    *out = VARIANT{};
    out->vt = VT_EMPTY;
}

void SetChild(VARIANT* out, long child) {
    InitVariant(out);
    out->vt = VT_I4;
    out->lVal = child;
}

std::u16string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) {
        return {};
    }
    // One more character than the length, because GetWindowTextW also writes a terminating zero.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The reported length may exceed the real one, so the count actually copied decides how much
    // is converted.
    const int copied = ::GetWindowTextW(window, text.data(), length + 1);
    return platform::win32::U16(text.c_str(), copied > 0 ? copied : 0);
}

// The label of a control, as the system's own proxies find it: the static text right before
// the control in the dialog's order, when it is visible.
HWND LabelOf(HWND control) {
    HWND previous = ::GetWindow(control, GW_HWNDPREV);
    if (previous == nullptr || !::IsWindowVisible(previous)) {
        return nullptr;
    }
    // A class name longer than 15 characters is cut to fit, and what remains cannot equal
    // "Static".
    wchar_t className[16] = {};
    ::GetClassNameW(previous, className, 16);
    return ::lstrcmpiW(className, L"Static") == 0 ? previous : nullptr;
}

}  // namespace

// The object itself. It lives as long as anybody holds a reference; what it reads goes through
// `lines_`, which the server clears when the control goes.
class AccessibleLinesObject final : public IAccessible {
public:
    // The reference count starts at 1, which belongs to the creator; no AddRef is needed after
    // new.
    AccessibleLinesObject(HWND control, IWin32AccessibleLines& lines)
        : control_(control), lines_(&lines) {}
    AccessibleLinesObject(const AccessibleLinesObject&) = delete;
    AccessibleLinesObject& operator=(const AccessibleLinesObject&) = delete;

    void Disconnect() { lines_ = nullptr; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        // All three identities give the same pointer, which keeps COM's rule that an object has a
        // single IUnknown.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, kIidAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because no member may be read once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0) {
            delete this;  // COM's own lifetime rule: the last reference frees the object
        }
        return left;
    }

    // IDispatch: clients call IAccessible directly; none of the objects of the system's proxies
    // is scripted either.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) {
            return E_POINTER;
        }
        *parent = nullptr;
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        // The control's window object, as the system's proxies answer.
        return platform::win32::late::AccessibleObjectFromWindow(
            control_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
            reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        *count = lines_->LineCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        long id = 0;
        const HRESULT valid = Child(child, id);
        // The lines are simple elements of this object, not objects of their own.
        return FAILED(valid) ? valid : (id == CHILDID_SELF ? E_INVALIDARG : S_FALSE);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) {
            return E_POINTER;
        }
        *name = nullptr;
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        if (id == CHILDID_SELF) {
            HWND label = LabelOf(control_);
            return label != nullptr ? ToBstr(WithoutAccessKeyMarks(WindowText(label)), name)
                                    : S_FALSE;
        }
        return ToBstr(lines_->Line(id - 1).name, name);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return NothingToSay(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return NothingToSay(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) {
            return E_POINTER;
        }
        InitVariant(role);
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        SetChild(role, static_cast<long>(id == CHILDID_SELF ? platform::role::kList
                                                            : lines_->Line(id - 1).role));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) {
            return E_POINTER;
        }
        InitVariant(state);
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        DWORD bits = 0;
        if (id == CHILDID_SELF) {
            bits = ::IsWindowEnabled(control_) ? STATE_SYSTEM_FOCUSABLE : STATE_SYSTEM_UNAVAILABLE;
            if (::GetFocus() == control_) {
                bits |= STATE_SYSTEM_FOCUSED;
            }
            if (!::IsWindowVisible(control_)) {
                bits |= STATE_SYSTEM_INVISIBLE;
            }
        } else {
            bits = lines_->Line(id - 1).state;
            RECT line{};
            RECT client{};
            RECT shown{};
            ::GetClientRect(control_, &client);
            if (!lines_->LineRect(id - 1, line) || !::IntersectRect(&shown, &line, &client)) {
                bits |= STATE_SYSTEM_OFFSCREEN | STATE_SYSTEM_INVISIBLE;
            }
        }
        SetChild(state, static_cast<long>(bits));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return NothingToSay(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file != nullptr) {
            *file = nullptr;
        }
        if (topic != nullptr) {
            *topic = 0;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        if (shortcut == nullptr) {
            return E_POINTER;
        }
        *shortcut = nullptr;
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        HWND label = id == CHILDID_SELF ? LabelOf(control_) : nullptr;
        const char16_t key = label != nullptr ? AccessKeyOf(WindowText(label)) : 0;
        return key != 0 ? ToBstr(u"Alt+" + std::u16string(1, key), shortcut) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (focus == nullptr) {
            return E_POINTER;
        }
        InitVariant(focus);
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (::GetFocus() != control_) {
            return S_FALSE;
        }
        const int line = lines_->FocusLine();
        SetChild(focus, line >= 0 && line < lines_->LineCount() ? line + 1 : CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection == nullptr) {
            return E_POINTER;
        }
        InitVariant(selection);
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        const int line = lines_->SelectedLine();
        if (line < 0 || line >= lines_->LineCount()) {
            return S_FALSE;
        }
        SetChild(selection, line + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        // The switch of a line has no name in the language modules; clients offer it anyway.
        return NothingToSay(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        if ((flags & ~(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION)) != 0 ||
            (id == CHILDID_SELF && (flags & SELFLAG_TAKESELECTION) != 0)) {
            return E_INVALIDARG;
        }
        if ((flags & SELFLAG_TAKEFOCUS) != 0) {
            ::SetFocus(control_);
        }
        if ((flags & SELFLAG_TAKESELECTION) != 0) {
            lines_->SelectLine(id - 1);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                          VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) {
            return E_POINTER;
        }
        *left = *top = *width = *height = 0;
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        RECT r{};
        if (id == CHILDID_SELF) {
            ::GetWindowRect(control_, &r);
        } else {
            if (!lines_->LineRect(id - 1, r)) {
                return S_FALSE;
            }
            ::MapWindowPoints(control_, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        *left = r.left;
        *top = r.top;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) {
            return E_POINTER;
        }
        InitVariant(end);
        long id = 0;
        if (const HRESULT valid = Child(start, id); FAILED(valid)) {
            return valid;
        }
        const long count = lines_->LineCount();
        long to = 0;
        switch (direction) {
            case NAVDIR_FIRSTCHILD:
                to = id == CHILDID_SELF && count > 0 ? 1 : 0;
                break;
            case NAVDIR_LASTCHILD:
                to = id == CHILDID_SELF && count > 0 ? count : 0;
                break;
            case NAVDIR_NEXT:
            case NAVDIR_DOWN:
                to = id != CHILDID_SELF && id < count ? id + 1 : 0;
                break;
            case NAVDIR_PREVIOUS:
            case NAVDIR_UP:
                to = id > 1 ? id - 1 : 0;
                break;
            default:
                break;
        }
        if (to == 0) {
            return S_FALSE;
        }
        SetChild(end, to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (hit == nullptr) {
            return E_POINTER;
        }
        InitVariant(hit);
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        POINT point{x, y};
        ::ScreenToClient(control_, &point);
        RECT client{};
        ::GetClientRect(control_, &client);
        if (!::PtInRect(&client, point)) {
            return S_FALSE;
        }
        const int line = lines_->LineAt(point);
        SetChild(hit, line >= 0 && line < lines_->LineCount() ? line + 1 : CHILDID_SELF);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        long id = 0;
        if (const HRESULT valid = Child(child, id); FAILED(valid)) {
            return valid;
        }
        return id != CHILDID_SELF && lines_->DoDefaultAction(id - 1) ? S_OK : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that the object can be destroyed only through Release.
    ~AccessibleLinesObject() = default;

    // Both tests are needed: the pointer is cleared on Detach, while IsWindow catches a window
    // destroyed before that.
    bool Connected() const { return lines_ != nullptr && ::IsWindow(control_); }

    // The child that a client names: the list itself or one of its lines.
    HRESULT Child(const VARIANT& child, long& id) const {
        // The connection comes first because the range check below reads the line count through
        // lines_.
        if (!Connected()) {
            return CO_E_OBJNOTCONNECTED;
        }
        if (child.vt != VT_I4) {
            return E_INVALIDARG;
        }
        id = child.lVal;
        // The upper bound is inclusive: with three lines, 0 to 3 are valid. On failure id may hold
        // a rejected number, so callers must check the result before using it.
        return id >= 0 && id <= lines_->LineCount() ? S_OK : E_INVALIDARG;
    }

    // A property that neither the list nor its lines have.
    HRESULT NothingToSay(const VARIANT& child, BSTR* text) const {
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = nullptr;
        // The child is still checked, so a wrong number gives an error and not an empty answer.
        long id = 0;
        const HRESULT valid = Child(child, id);
        return FAILED(valid) ? valid : S_FALSE;
    }

    HWND control_;
    // Borrowed from whoever attached the server; it must stay valid until Disconnect clears it.
    IWin32AccessibleLines* lines_;
    std::atomic<ULONG> references_{1};
};

void Win32AccessibleLinesServer::Attach(HWND control, IWin32AccessibleLines& lines) {
    // Lets go of an earlier object first, so clients still holding it cannot read through the old
    // lines.
    Detach();
    control_ = control;
    lines_ = &lines;
}

void Win32AccessibleLinesServer::Detach() {
    if (object_ != nullptr) {
        // Disconnecting has to come before Release, which may delete the object when no client
        // holds it.
        object_->Disconnect();
        object_->Release();
        object_ = nullptr;
    }
    control_ = nullptr;
    lines_ = nullptr;
}

std::optional<LRESULT> Win32AccessibleLinesServer::OnGetObject(WPARAM flags, LPARAM objectId) {
    if (control_ == nullptr || static_cast<LONG>(objectId) != OBJID_CLIENT) {
        return std::nullopt;
    }
    if (object_ == nullptr) {
        object_ = new AccessibleLinesObject(control_, *lines_);  // its reference is the server's
    }
    platform::win32::LazyComApartment::JoinNow();
    const LRESULT answer = platform::win32::late::LresultFromObject(kIidAccessible, flags, object_);
    // A failure leaves the control's own answer to the request.
    if (FAILED(static_cast<HRESULT>(answer))) {
        return std::nullopt;
    }
    return answer;
}

void Win32AccessibleLinesServer::NotifyStateChange(int line) const {
    if (control_ != nullptr && line >= 0) {
        ::NotifyWinEvent(EVENT_OBJECT_STATECHANGE, control_, OBJID_CLIENT, line + 1);
    }
}
