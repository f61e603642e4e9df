/*
 * Measures and draws one list row on a borrowed device context, which it neither creates nor
 * releases; colours set here stay selected in that context for later text calls.
 */
#include "platform/win32/row_canvas_win32.h"

#include <string>

namespace platform {

namespace {

RECT ToRect(const Rect& rect) {
    return RECT{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

// Measures in the font currently selected into the context; empty text and a failed call both give
// 0.
int Win32RowCanvas::TextWidth(std::u16string_view text) {
    SIZE size{};
    if (text.empty() || !::GetTextExtentPoint32W(dc_, reinterpret_cast<const wchar_t*>(text.data()),
                                                 static_cast<int>(text.size()), &size)) {
        return 0;
    }
    return size.cx;
}

IRowCanvas::Color Win32RowCanvas::SysColor(int index) {
    return ::GetSysColor(index);
}

// Returns the previous colour, which lets the caller restore it. The :: prefix reaches the system
// function instead of this method.
IRowCanvas::Color Win32RowCanvas::SetTextColor(Color color) {
    return ::SetTextColor(dc_, color);
}

IRowCanvas::Color Win32RowCanvas::SetBkColor(Color color) {
    return ::SetBkColor(dc_, color);
}

// The brush belongs to the system and must not be deleted. The right and bottom edges are not
// filled.
void Win32RowCanvas::FillSysColor(const Rect& rect, int index) {
    RECT r = ToRect(rect);
    ::FillRect(dc_, &r, ::GetSysColorBrush(index));
}

void Win32RowCanvas::DrawTextLine(std::u16string_view text, const Rect& rect,
                                  std::uint32_t format) {
    RECT r = ToRect(rect);
    // DrawTextW takes a writable buffer, hence the copy; changes it makes to the text or to r are
    // dropped.
    std::wstring buffer = win32::WString(text);
    ::DrawTextW(dc_, buffer.data(), static_cast<int>(buffer.size()), &r, format);
}

// The frame is drawn by XOR, so a second call with the same rectangle erases it.
void Win32RowCanvas::DrawFocusRect(const Rect& rect) {
    RECT r = ToRect(rect);
    ::DrawFocusRect(dc_, &r);
}

}  // namespace platform
