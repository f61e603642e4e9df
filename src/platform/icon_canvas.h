#pragma once
// The device context of an owner-draw request of the about box's icon button, with the
// off-screen bitmaps the drawing needs. Speaks in the system's drawing terms: stretched copies
// (StretchBlt with SRCCOPY), DrawIcon, Rectangle with the stock black pen, FillRect with a stock
// brush.
#include <cstdint>
#include <memory>

#include "platform/geometry.h"
#include "platform/window.h"

namespace platform {

namespace stockbrush {
inline constexpr int kDarkGray = 3;  // DKGRAY_BRUSH
}  // namespace stockbrush

// A bitmap selected into a memory context; both are released with it.
class IIconSurface {
public:
    virtual ~IIconSurface() = default;
    // DrawIcon at `at`: transparent parts of the icon leave the surface as it was.
    virtual void DrawIcon(IconHandle icon, Point at) = 0;
};

class IIconCanvas {
public:
    virtual ~IIconCanvas() = default;

    // An icon from the current resource module (shared, never destroyed); 0 when missing.
    virtual IconHandle LoadResourceIcon(std::uint32_t id) = 0;
    // A bitmap of the size, compatible with this context, selected into a memory context that is
    // compatible with it; null when the bitmap or the memory context cannot be made.
    virtual std::unique_ptr<IIconSurface> CreateSurface(int width, int height) = 0;
    // Copies this context's `from` into the surface's `to`, stretched.
    virtual void CopyToSurface(const Rect& from, IIconSurface& surface, const Rect& to) = 0;
    // Copies the surface's `from` into this context's `to`, stretched.
    virtual void CopyFromSurface(IIconSurface& surface, const Rect& from, const Rect& to) = 0;
    // Rectangle with the stock black pen (one-pixel outline, right and bottom edges exclusive),
    // the inside filled with the context's current brush; the previous pen is put back.
    virtual void DrawFrame(const Rect& rect) = 0;
    // FillRect with a stock brush.
    virtual void FillStock(const Rect& rect, int stockBrush) = 0;
};

}  // namespace platform
