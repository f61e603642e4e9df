/*
 * Paints into pixel arrays that a test can read back. The canvas owns the screen, the icon
 * pictures and the counters; each surface has its own raster and refers back to the canvas to find
 * icons and to keep surfacesAlive right, so it must not outlive the canvas. StretchCopy moves
 * pixels between the two, and FakeRaster::Set drops writes outside a raster.
 */
#include "platform/fake/icon_canvas_fake.h"

namespace platform {

FakeRaster::Pixel FakeRaster::At(int x, int y) const {
    return Contains(x, y) ? pixels_[static_cast<std::size_t>(y * width_ + x)] : kOutside;
}

void FakeRaster::Set(int x, int y, Pixel pixel) {
    if (Contains(x, y)) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = pixel;
    }
}

void FakeRaster::Fill(const Rect& rect, Pixel pixel) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            Set(x, y, pixel);
        }
    }
}

void StretchCopy(const FakeRaster& source, const Rect& from, FakeRaster& target, const Rect& to) {
    if (from.Width() <= 0 || from.Height() <= 0 || to.Width() <= 0 || to.Height() <= 0) {
        return;
    }
    for (int y = to.top; y < to.bottom; ++y) {
        // Integer division rounds down to the source pixel: 2 source rows stretched to 4 make
        // target rows 0 to 3 read rows 0, 0, 1, 1.
        const int sy = from.top + (y - to.top) * from.Height() / to.Height();
        for (int x = to.left; x < to.right; ++x) {
            const int sx = from.left + (x - to.left) * from.Width() / to.Width();
            // Without this test kOutside would be written into the target; instead its pixel
            // stays.
            if (source.Contains(sx, sy)) {
                target.Set(x, y, source.At(sx, sy));
            }
        }
    }
}

FakeIconSurface::FakeIconSurface(FakeIconCanvas& owner, int width, int height)
    : raster(width, height, 0), owner_(owner) {
    ++owner_.surfacesAlive;
}

FakeIconSurface::~FakeIconSurface() {
    --owner_.surfacesAlive;
}

void FakeIconSurface::DrawIcon(IconHandle icon, Point at) {
    const FakeRaster* picture = owner_.IconOf(icon);
    if (picture == nullptr) {
        return;
    }
    for (int y = 0; y < picture->Height(); ++y) {
        for (int x = 0; x < picture->Width(); ++x) {
            const FakeRaster::Pixel pixel = picture->At(x, y);
            if (pixel != FakeIconCanvas::kTransparent) {
                raster.Set(at.x + x, at.y + y, pixel);
            }
        }
    }
}

IconHandle FakeIconCanvas::LoadResourceIcon(std::uint32_t id) {
    return icons_.count(id) ? kIconBase + id : 0;
}

const FakeRaster* FakeIconCanvas::IconOf(IconHandle handle) const {
    // Turns away the 0 of a failed load before the base is subtracted.
    if (handle < kIconBase) {
        return nullptr;
    }
    auto it = icons_.find(static_cast<std::uint32_t>(handle - kIconBase));
    return it == icons_.end() ? nullptr : &it->second;
}

std::unique_ptr<IIconSurface> FakeIconCanvas::CreateSurface(int width, int height) {
    // A refused surface is left out of surfacesCreated and surfaceSizes.
    if (refuseSurface || width <= 0 || height <= 0) {
        return nullptr;
    }
    ++surfacesCreated;
    surfaceSizes.emplace_back(width, height);
    return std::make_unique<FakeIconSurface>(*this, width, height);
}

void FakeIconCanvas::CopyToSurface(const Rect& from, IIconSurface& surface, const Rect& to) {
    // The cast is unchecked: the surface must be a FakeIconSurface.
    StretchCopy(screen, from, static_cast<FakeIconSurface&>(surface).raster, to);
}

void FakeIconCanvas::CopyFromSurface(IIconSurface& surface, const Rect& from, const Rect& to) {
    StretchCopy(static_cast<FakeIconSurface&>(surface).raster, from, screen, to);
}

void FakeIconCanvas::DrawFrame(const Rect& rect) {
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    // The inside goes first because it covers the whole rectangle; the four edge lines are then
    // painted over it.
    screen.Fill(rect, brush);
    screen.Fill({rect.left, rect.top, rect.right, rect.top + 1}, kBlack);
    screen.Fill({rect.left, rect.bottom - 1, rect.right, rect.bottom}, kBlack);
    screen.Fill({rect.left, rect.top, rect.left + 1, rect.bottom}, kBlack);
    screen.Fill({rect.right - 1, rect.top, rect.right, rect.bottom}, kBlack);
}

void FakeIconCanvas::FillStock(const Rect& rect, int stockBrush) {
    // Any other stock brush leaves the screen unchanged.
    if (stockBrush == stockbrush::kDarkGray) {
        screen.Fill(rect, kDarkGray);
    }
}

}  // namespace platform
