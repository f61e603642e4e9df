#pragma once
// A drawing context over a raster of pixels in memory, with the system's rules for the few
// operations the icon button uses: stretched copies by nearest pixel, icons whose transparent
// pixels leave the target alone, Rectangle's one-pixel outline with its inside in the current
// brush, right and bottom edges exclusive everywhere, everything clipped to the raster.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/icon_canvas.h"

namespace platform {

class FakeRaster {
public:
    using Pixel = std::uint32_t;  // 0x00RRGGBB

    FakeRaster(int width, int height, Pixel fill)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Outside the raster: kOutside.
    Pixel At(int x, int y) const;
    void Set(int x, int y, Pixel pixel);
    void Fill(const Rect& rect, Pixel pixel);

    static constexpr Pixel kOutside = 0xFF000000u;

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

class FakeIconSurface final : public IIconSurface {
public:
    FakeIconSurface(class FakeIconCanvas& owner, int width, int height);
    ~FakeIconSurface() override;
    void DrawIcon(IconHandle icon, Point at) override;

    FakeRaster raster;

private:
    FakeIconCanvas& owner_;
};

class FakeIconCanvas final : public IIconCanvas {
public:
    using Pixel = FakeRaster::Pixel;
    static constexpr Pixel kBlack = 0x000000;
    static constexpr Pixel kDarkGray = 0x404040;        // the stock dark-grey brush
    static constexpr Pixel kTransparent = 0xFF000001u;  // in an icon: leaves the target alone

    FakeIconCanvas(int width, int height, Pixel background) : screen(width, height, background) {}

    IconHandle LoadResourceIcon(std::uint32_t id) override;
    std::unique_ptr<IIconSurface> CreateSurface(int width, int height) override;
    void CopyToSurface(const Rect& from, IIconSurface& surface, const Rect& to) override;
    void CopyFromSurface(IIconSurface& surface, const Rect& from, const Rect& to) override;
    void DrawFrame(const Rect& rect) override;
    void FillStock(const Rect& rect, int stockBrush) override;

    // Icons by resource number; the handle handed out is the number plus kIconBase.
    void AddIcon(std::uint32_t id, FakeRaster picture) { icons_.insert_or_assign(id, picture); }
    const FakeRaster* IconOf(IconHandle handle) const;

    FakeRaster screen;
    Pixel brush = 0xFFFFFF;  // the context's current brush: a new context's is white
    bool refuseSurface = false;
    int surfacesCreated = 0;
    int surfacesAlive = 0;
    std::vector<std::pair<int, int>> surfaceSizes;

    static constexpr IconHandle kIconBase = 0x7000;

private:
    std::map<std::uint32_t, FakeRaster> icons_;
};

// Copies `from` of one raster into `to` of another, stretched by nearest pixel.
void StretchCopy(const FakeRaster& source, const Rect& from, FakeRaster& target, const Rect& to);

}  // namespace platform
