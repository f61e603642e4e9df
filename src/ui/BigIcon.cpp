#include "ui/BigIcon.h"

using platform::Rect;

namespace {

// Two pixels of frame and gap on the top and left, six on the right and bottom: the frame, the
// gap and the four-pixel shadow.
constexpr int kBorder = 8;
constexpr int kInset = 2;
constexpr int kShadow = 4;

}  // namespace

void CBigIcon::FitToIcon() {
    const int ix = dialog_.SystemMetric(platform::sm::kCxIcon);
    const int iy = dialog_.SystemMetric(platform::sm::kCyIcon);
    dialog_.SetItemSize(controlId_, 2 * ix + kBorder, 2 * iy + kBorder);
}

void CBigIcon::DrawItem(platform::IIconCanvas& canvas, int width, int height) {
    const platform::IconHandle icon = canvas.LoadResourceIcon(kIconId);
    if (icon == 0) {
        return;
    }
    const int ix = dialog_.SystemMetric(platform::sm::kCxIcon);
    const int iy = dialog_.SystemMetric(platform::sm::kCyIcon);
    if (ix <= 0 || iy <= 0) {
        return;
    }
    std::unique_ptr<platform::IIconSurface> surface = canvas.CreateSurface(ix, iy);
    if (!surface) {
        return;
    }
    const Rect inner{kInset, kInset, width - kBorder + kInset, height - kBorder + kInset};
    const Rect whole{0, 0, ix, iy};
    // The control's background shrunk to icon size, so that the icon's transparent parts keep
    // showing it once the picture is stretched back.
    canvas.CopyToSurface(inner, *surface, whole);
    surface->DrawIcon(icon, {0, 0});
    canvas.DrawFrame({0, 0, width - kShadow, height - kShadow});
    canvas.FillStock({width - kShadow, kShadow, width, height}, platform::stockbrush::kDarkGray);
    canvas.FillStock({kShadow, height - kShadow, width, height}, platform::stockbrush::kDarkGray);
    canvas.CopyFromSurface(*surface, whole, inner);
}
