#pragma once
// The icon button's drawing context over the device context of an owner-draw request.
#include "platform/icon_canvas.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32IconSurface final : public IIconSurface {
public:
    // Takes both over; the bitmap is selected into the memory context.
    Win32IconSurface(win32::ScopedGdiObject bitmap, win32::ScopedMemoryDc dc);
    ~Win32IconSurface() override;
    Win32IconSurface(const Win32IconSurface&) = delete;
    Win32IconSurface& operator=(const Win32IconSurface&) = delete;

    void DrawIcon(IconHandle icon, Point at) override;
    HDC Dc() const { return dc_.Get(); }

private:
    // Declared first, so that the memory context goes before the bitmap it holds.
    win32::ScopedGdiObject bitmap_;
    win32::ScopedMemoryDc dc_;
    HGDIOBJ previous_ = nullptr;
};

class Win32IconCanvas final : public IIconCanvas {
public:
    // Icons come from `resources`.
    Win32IconCanvas(HDC dc, HMODULE resources) : dc_(dc), resources_(resources) {}

    IconHandle LoadResourceIcon(std::uint32_t id) override;
    std::unique_ptr<IIconSurface> CreateSurface(int width, int height) override;
    void CopyToSurface(const Rect& from, IIconSurface& surface, const Rect& to) override;
    void CopyFromSurface(IIconSurface& surface, const Rect& from, const Rect& to) override;
    void DrawFrame(const Rect& rect) override;
    void FillStock(const Rect& rect, int stockBrush) override;

private:
    HDC dc_;
    HMODULE resources_;
};

}  // namespace platform
