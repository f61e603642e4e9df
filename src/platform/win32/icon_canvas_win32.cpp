/*
 * Draws on a borrowed device context and on off-screen surfaces compatible with it. CreateSurface
 * pairs a bitmap with a memory context, and the two copy methods move pixels between that surface
 * and the canvas, stretching when the rectangles differ in size.
 */
#include "platform/win32/icon_canvas_win32.h"

namespace platform {

Win32IconSurface::Win32IconSurface(win32::ScopedGdiObject bitmap, win32::ScopedMemoryDc dc)
    : bitmap_(std::move(bitmap)), dc_(std::move(dc)) {
    // Keeps the bitmap that the context came with, since the destructor has to put it back.
    previous_ = ::SelectObject(dc_.Get(), bitmap_.Get());
}

Win32IconSurface::~Win32IconSurface() {
    // The bitmap leaves the memory context before either is released.
    if (previous_ != nullptr) {
        ::SelectObject(dc_.Get(), previous_);
    }
    dc_.Reset();
}

void Win32IconSurface::DrawIcon(IconHandle icon, Point at) {
    ::DrawIcon(dc_.Get(), at.x, at.y, reinterpret_cast<HICON>(icon));
}

IconHandle Win32IconCanvas::LoadResourceIcon(std::uint32_t id) {
    // A shared icon of the system's icon size: never destroyed.
    return reinterpret_cast<IconHandle>(::LoadIconW(resources_, MAKEINTRESOURCEW(id)));
}

std::unique_ptr<IIconSurface> Win32IconCanvas::CreateSurface(int width, int height) {
    // Made from the canvas's context, not the memory one: a new memory context holds a monochrome
    // bitmap, and a bitmap compatible with that would lose the colours.
    win32::ScopedGdiObject bitmap(::CreateCompatibleBitmap(dc_, width, height));
    if (!bitmap) {
        return nullptr;
    }
    win32::ScopedMemoryDc memory(::CreateCompatibleDC(dc_));
    if (!memory) {
        return nullptr;
    }
    auto surface = std::make_unique<Win32IconSurface>(std::move(bitmap), std::move(memory));
    return surface;
}

void Win32IconCanvas::CopyToSurface(const Rect& from, IIconSurface& surface, const Rect& to) {
    // The cast is unchecked, so the surface must be one that CreateSurface made.
    auto& target = static_cast<Win32IconSurface&>(surface);
    ::StretchBlt(target.Dc(), to.left, to.top, to.Width(), to.Height(), dc_, from.left, from.top,
                 from.Width(), from.Height(), SRCCOPY);
}

void Win32IconCanvas::CopyFromSurface(IIconSurface& surface, const Rect& from, const Rect& to) {
    auto& source = static_cast<Win32IconSurface&>(surface);
    ::StretchBlt(dc_, to.left, to.top, to.Width(), to.Height(), source.Dc(), from.left, from.top,
                 from.Width(), from.Height(), SRCCOPY);
}

// The right and bottom edges are exclusive: for 0, 0, 10, 10 the line runs through pixel 9. The
// inside is filled with the brush currently selected.
void Win32IconCanvas::DrawFrame(const Rect& rect) {
    HGDIOBJ previous = ::SelectObject(dc_, ::GetStockObject(BLACK_PEN));
    ::Rectangle(dc_, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc_, previous);
}

void Win32IconCanvas::FillStock(const Rect& rect, int stockBrush) {
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    ::FillRect(dc_, &r, static_cast<HBRUSH>(::GetStockObject(stockBrush)));
}

}  // namespace platform
