#include "ui/win32/check_list_win32.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/late_libraries.h"

using namespace platform;

namespace {

constexpr UINT_PTR kSubclassId = 0x434C;  // "CL"

// In a high-contrast scheme the box is drawn in the scheme's colours, as the classic controls
// draw theirs: a visual style need not follow the scheme.
bool HighContrastOn() {
    HIGHCONTRASTW contrast{};
    // The system checks the size field, so it has to be set before the call; a failed call counts
    // as no high contrast.
    contrast.cbSize = sizeof contrast;
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// A theme handle for one drawing; null where themes are off.
class ScopedTheme {
public:
    explicit ScopedTheme(HWND window)
        : theme_(win32::late::IsAppThemed() && !HighContrastOn()
                     ? win32::late::OpenThemeData(window, L"BUTTON")
                     : nullptr) {}
    ~ScopedTheme() {
        if (theme_ != nullptr) {
            win32::late::CloseThemeData(theme_);
        }
    }
    ScopedTheme(const ScopedTheme&) = delete;
    ScopedTheme& operator=(const ScopedTheme&) = delete;
    HTHEME Get() const { return theme_; }

private:
    HTHEME theme_;
};

}  // namespace

Win32CheckList::~Win32CheckList() {
    // The subclass holds this object's bare address, so it must be gone before the object is.
    Detach();
}

void Win32CheckList::Attach(HWND control, CCheckListBox& logic, const CheckListMetrics& metrics) {
    Detach();
    control_ = control;
    logic_ = &logic;
    metrics_ = metrics;
    if (control_ != nullptr) {
        win32::late::SetWindowSubclass(control_, SubclassProc, kSubclassId,
                                       reinterpret_cast<DWORD_PTR>(this));
        accessible_.Attach(control_, *this);
    }
}

void Win32CheckList::Detach() {
    accessible_.Detach();
    if (control_ != nullptr && ::IsWindow(control_)) {
        win32::late::RemoveWindowSubclass(control_, SubclassProc, kSubclassId);
    }
    control_ = nullptr;
    logic_ = nullptr;
}

LRESULT CALLBACK Win32CheckList::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32CheckList*>(data);
    if (self == nullptr || self->logic_ == nullptr) {
        return win32::late::DefSubclassProc(window, message, wParam, lParam);
    }
    return self->OnMessage(message, wParam, lParam);
}

LRESULT Win32CheckList::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            const LRESULT hit = ::SendMessageW(control_, LB_ITEMFROMPOINT, 0, lParam);
            int line = HIWORD(hit) != 0 ? -1 : static_cast<int>(LOWORD(hit));
            RECT item{};
            if (line >= 0 && ::SendMessageW(control_, LB_GETITEMRECT, static_cast<WPARAM>(line),
                                            reinterpret_cast<LPARAM>(&item)) == LB_ERR) {
                line = -1;
            }
            const int changed = logic_->OnLeftButtonDown(line, at.x - item.left, metrics_);
            // The list's own handling selects the line and tells the dialog, box or not.
            const LRESULT result = win32::late::DefSubclassProc(control_, message, wParam, lParam);
            if (changed >= 0) {
                Notify(changed);
            }
            return result;
        }
        case WM_KEYDOWN: {
            bool handled = false;
            const int changed = logic_->OnKeyDown(static_cast<std::uint32_t>(wParam), handled);
            if (changed >= 0) {
                Notify(changed);
            }
            return handled ? 0 : win32::late::DefSubclassProc(control_, message, wParam, lParam);
        }
        case WM_CHAR:
            // The space was the box's; the list would take it as the start of a line to look for.
            if (wParam == L' ') {
                return 0;
            }
            break;
        case WM_GETDLGCODE:
            // The dialog must leave the space bar to the list.
            return win32::late::DefSubclassProc(control_, message, wParam, lParam) | DLGC_WANTCHARS;
        case WM_GETOBJECT:
            if (const std::optional<LRESULT> answer = accessible_.OnGetObject(wParam, lParam)) {
                return *answer;
            }
            break;
        case WM_NCDESTROY:
            accessible_.Detach();
            win32::late::RemoveWindowSubclass(control_, SubclassProc, kSubclassId);
            logic_ = nullptr;
            break;
        default:
            break;
    }
    return win32::late::DefSubclassProc(control_, message, wParam, lParam);
}

void Win32CheckList::Notify(int line) {
    // Set before the message goes out, since SendMessageW returns only after the dialog has
    // handled it and the dialog reads this value meanwhile.
    lastChanged_ = line;
    accessible_.NotifyStateChange(line);
    ::SendMessageW(::GetParent(control_), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(control_), kCheckChangedNotification),
                   reinterpret_cast<LPARAM>(control_));
}

int Win32CheckList::AddLine(std::u16string_view text) {
    const std::wstring buffer = win32::WString(text);
    const LRESULT line =
        ::SendMessageW(control_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(buffer.c_str()));
    // LB_ERR (-1) and LB_ERRSPACE (-2) both become -1.
    return line < 0 ? -1 : static_cast<int>(line);
}

void Win32CheckList::Clear() {
    ::SendMessageW(control_, LB_RESETCONTENT, 0, 0);
}

int Win32CheckList::Count() {
    const LRESULT count = ::SendMessageW(control_, LB_GETCOUNT, 0, 0);
    // An error counts as an empty list, so the range checks that use Count refuse every line.
    return count < 0 ? 0 : static_cast<int>(count);
}

std::u16string Win32CheckList::LineText(int line) {
    const LRESULT length = ::SendMessageW(control_, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (line < 0 || length < 0) {
        return {};
    }
    // One more than the length, for the terminating null that LB_GETTEXT writes.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied = ::SendMessageW(control_, LB_GETTEXT, static_cast<WPARAM>(line),
                                          reinterpret_cast<LPARAM>(buffer.data()));
    if (copied < 0) {
        return {};
    }
    // The length reported beforehand may exceed the text really copied, so the smaller number
    // counts: 12 announced and 10 copied gives 10 characters.
    return win32::U16(buffer.c_str(), std::min<std::size_t>(copied, length));
}

int Win32CheckList::GetCheck(int line) {
    // Without this check a bad line would yield LB_ERR, that is -1, which a caller could take for
    // a nonzero state.
    if (line < 0 || line >= Count()) {
        return 0;
    }
    return static_cast<int>(::SendMessageW(control_, LB_GETITEMDATA, static_cast<WPARAM>(line), 0));
}

bool Win32CheckList::SetCheck(int line, int state) {
    if (line < 0 || line >= Count() ||
        ::SendMessageW(control_, LB_SETITEMDATA, static_cast<WPARAM>(line), state) == LB_ERR) {
        return false;
    }
    // Changing item data does not repaint anything, so the line's rectangle is invalidated here.
    // The dialog is not told: that is left to Notify.
    RECT item{};
    if (::SendMessageW(control_, LB_GETITEMRECT, static_cast<WPARAM>(line),
                       reinterpret_cast<LPARAM>(&item)) != LB_ERR) {
        ::InvalidateRect(control_, &item, FALSE);
    }
    return true;
}

int Win32CheckList::GetSelection() {
    const LRESULT line = ::SendMessageW(control_, LB_GETCURSEL, 0, 0);
    return line < 0 ? -1 : static_cast<int>(line);
}

// A line of -1 clears the selection.
void Win32CheckList::SetSelection(int line) {
    ::SendMessageW(control_, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
}

int Win32CheckList::GetCaret() {
    const LRESULT line = ::SendMessageW(control_, LB_GETCARETINDEX, 0, 0);
    return line < 0 ? -1 : static_cast<int>(line);
}

void Win32CheckListCanvas::DrawCheckBox(const Rect& box, bool checked, bool enabled) {
    RECT r{box.left, box.top, box.right, box.bottom};
    ScopedTheme theme(control_);
    if (theme.Get() != nullptr) {
        const int state = checked ? (enabled ? CBS_CHECKEDNORMAL : CBS_CHECKEDDISABLED)
                                  : (enabled ? CBS_UNCHECKEDNORMAL : CBS_UNCHECKEDDISABLED);
        if (SUCCEEDED(win32::late::DrawThemeBackground(theme.Get(), dc_, BP_CHECKBOX, state, &r,
                                                       nullptr))) {
            return;
        }
    }
    UINT style = DFCS_BUTTONCHECK | DFCS_FLAT;
    if (checked) {
        style |= DFCS_CHECKED;
    }
    if (!enabled) {
        style |= DFCS_INACTIVE;
    }
    ::DrawFrameControl(dc_, &r, DFC_BUTTON, style);
}

CheckListMetrics CheckListMetricsOf(HWND dialog) {
    HDC dc = ::GetDC(dialog);
    if (dc == nullptr) {
        return CheckListMetricsFor(0, 0);
    }
    const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(dialog, WM_GETFONT, 0, 0));
    // Text metrics describe the font selected in the device context, so the dialog's font goes in
    // first. A null font means the dialog uses the system font, and the context's default is
    // measured.
    HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICW text{};
    const int height = ::GetTextMetricsW(dc, &text) ? text.tmHeight : 0;
    // The dialog's font must not stay selected in a context that is being given back.
    if (old != nullptr) {
        ::SelectObject(dc, old);
    }
    ::ReleaseDC(dialog, dc);
    return CheckListMetricsFor(dpi, height);
}

platform::AccessibleItem Win32CheckList::Line(int line) {
    // A client may still ask after the logic has been detached; it gets an empty item.
    if (logic_ == nullptr) {
        return {};
    }
    return logic_->AccessibleLine(line, ::GetFocus() == control_, ::IsWindowEnabled(control_));
}

bool Win32CheckList::LineRect(int line, RECT& client) {
    return line >= 0 && ::SendMessageW(control_, LB_GETITEMRECT, static_cast<WPARAM>(line),
                                       reinterpret_cast<LPARAM>(&client)) != LB_ERR;
}

int Win32CheckList::LineAt(POINT client) {
    const LRESULT hit =
        ::SendMessageW(control_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
    // Same reading of the answer as for a mouse press: a nonzero high word means no line.
    return HIWORD(hit) != 0 ? -1 : static_cast<int>(LOWORD(hit));
}

void Win32CheckList::SelectLine(int line) {
    if (line < 0 || line >= Count()) {
        return;
    }
    // LB_SETCURSEL sends no LBN_SELCHANGE of its own, hence the message below.
    SetSelection(line);
    // As after a click: the dialog shows what the selected line holds.
    ::SendMessageW(::GetParent(control_), WM_COMMAND,
                   MAKEWPARAM(::GetDlgCtrlID(control_), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(control_));
}

bool Win32CheckList::DoDefaultAction(int line) {
    // A disabled control gets no mouse or keyboard input, and a client's action is held to the
    // same rule.
    if (logic_ == nullptr || !::IsWindowEnabled(control_)) {
        return false;
    }
    const int changed = logic_->Toggle(line);
    // A negative answer means that no box was switched, so neither the dialog nor the client hears
    // of a change.
    if (changed < 0) {
        return false;
    }
    Notify(changed);
    return true;
}
