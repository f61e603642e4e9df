#include <gtest/gtest.h>

#include "fw_identity.h"
#include "platform/fake/dialog_fake.h"
#include "platform/fake/icon_canvas_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "ui/AboutBox.h"

using namespace platform;
using Pixel = FakeRaster::Pixel;

TEST(AboutBox, InitialisationFitsTheIconSetsTheTextsAndHidesControl2013) {
    FakeDialog dialog;
    FakeTextLoader texts({{10032, u"\u00dcber den Agenten"}});
    CAboutBox box(dialog, texts);
    EXPECT_TRUE(box.OnInitDialog());
    EXPECT_EQ(dialog.sizes[2016], (FakeDialog::Size{72, 72}));
    EXPECT_EQ(dialog.texts[2069], u"\u00dcber den Agenten");
    EXPECT_EQ(dialog.texts[2062], FW_U16(FW_PART_NUMBER " / " FW_VERSION " N"));
    EXPECT_FALSE(dialog.texts[2087].empty());
    EXPECT_EQ(dialog.hidden, std::set<int>{2013});
    EXPECT_FALSE(dialog.endResult);
}

TEST(AboutBox, AMissingTextLeavesItsControlEmpty) {
    FakeDialog dialog;
    FakeTextLoader texts;
    CAboutBox box(dialog, texts);
    box.OnInitDialog();
    EXPECT_EQ(dialog.texts[2069], u"");
    EXPECT_EQ(texts.missing, std::vector<std::uint32_t>{10032});
}

TEST(BigIcon, FitToIconGivesTwiceTheSystemIconAndRoomForFrameAndShadow) {
    for (const auto& [icon, side] :
         std::vector<std::pair<int, int>>{{32, 72}, {48, 104}, {16, 40}}) {
        FakeDialog dialog;
        dialog.metrics = {{sm::kCxIcon, icon}, {sm::kCyIcon, icon}};
        CBigIcon big(dialog, 2016);
        big.FitToIcon();
        EXPECT_EQ(dialog.sizes[2016], (FakeDialog::Size{side, side})) << icon;
    }
    FakeDialog wide;
    wide.metrics = {{sm::kCxIcon, 32}, {sm::kCyIcon, 24}};
    CBigIcon(wide, 7).FitToIcon();
    EXPECT_EQ(wide.sizes[7], (FakeDialog::Size{72, 56}));
}

namespace {

constexpr Pixel kBackground = 0xC0C0C0;
constexpr Pixel kIconInk = 0x0000FF;

// An icon whose left half is ink and whose right half is transparent, so that the background
// shows through there.
FakeRaster HalfIcon(int side) {
    FakeRaster icon(side, side, FakeIconCanvas::kTransparent);
    icon.Fill({0, 0, side / 2, side}, kIconInk);
    return icon;
}

// What each pixel of a control of `side` pixels must be, with an icon of `icon` pixels.
Pixel Expected(int x, int y, int side) {
    const int frame = side - 5;  // the outline's last row and column
    if (x >= side - 4 && y >= 4) {
        return FakeIconCanvas::kDarkGray;  // right shadow strip
    }
    if (y >= side - 4 && x >= 4) {
        return FakeIconCanvas::kDarkGray;  // bottom shadow strip
    }
    if (x > frame || y > frame) {
        return kBackground;  // the corners the shadow leaves
    }
    if (x == 0 || y == 0 || x == frame || y == frame) {
        return FakeIconCanvas::kBlack;
    }
    const int iconEnd = side - 6;  // exclusive
    if (x >= 2 && y >= 2 && x < iconEnd && y < iconEnd) {
        // The icon's ink half, and through its transparent half the background as it was
        // before the frame was drawn, shrunk and grown back.
        return x < 2 + (iconEnd - 2) / 2 ? kIconInk : kBackground;
    }
    return 0xFFFFFF;  // the frame's inside, in the context's brush
}

}  // namespace

TEST(BigIcon, DrawsFrameShadowAndTheIconAtTwiceItsSizePixelByPixel) {
    for (int icon : {32, 48}) {
        const int side = 2 * icon + 8;
        FakeDialog dialog;
        dialog.metrics = {{sm::kCxIcon, icon}, {sm::kCyIcon, icon}};
        FakeIconCanvas canvas(side, side, kBackground);
        canvas.AddIcon(100, HalfIcon(icon));
        CBigIcon(dialog, 2016).DrawItem(canvas, side, side);
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (canvas.screen.At(x, y) != Expected(x, y, side) && ++wrong <= 5) {
                    ADD_FAILURE() << "icon " << icon << ": pixel " << x << "," << y << " is "
                                  << std::hex << canvas.screen.At(x, y) << ", wanted "
                                  << Expected(x, y, side);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "icon " << icon;
        EXPECT_EQ(canvas.surfaceSizes, (std::vector<std::pair<int, int>>{{icon, icon}}));
        EXPECT_EQ(canvas.surfacesAlive, 0) << "the off-screen bitmap is released";
    }
}

TEST(BigIcon, DrawsNothingWithoutIconOrOffScreenBitmap) {
    FakeDialog dialog;
    for (bool hasIcon : {false, true}) {
        FakeIconCanvas canvas(72, 72, kBackground);
        if (hasIcon) {
            canvas.AddIcon(100, HalfIcon(32));
            canvas.refuseSurface = true;
        }
        CBigIcon(dialog, 2016).DrawItem(canvas, 72, 72);
        for (int y = 0; y < 72; ++y) {
            for (int x = 0; x < 72; ++x) {
                ASSERT_EQ(canvas.screen.At(x, y), kBackground) << x << "," << y;
            }
        }
    }
}
