#pragma once
// The about box's picture: the program icon at twice the system icon size, in a black frame
// with a dark-grey drop shadow. The control is an owner-drawn push button; its background shows
// through the transparent parts of the icon.
#include <cstdint>

#include "platform/dialog.h"
#include "platform/icon_canvas.h"

class CBigIcon {
public:
    static constexpr std::uint32_t kIconId = 100;

    // The control `controlId` of `dialog`.
    CBigIcon(platform::IDialog& dialog, int controlId) : dialog_(dialog), controlId_(controlId) {}

    // Sizes the control to twice the system icon plus room for frame and shadow, in place.
    void FitToIcon();
    // Draws the whole control, `width` by `height` pixels; the same picture whatever the
    // request's action and state (focus, pressed, disabled).
    void DrawItem(platform::IIconCanvas& canvas, int width, int height);

private:
    platform::IDialog& dialog_;
    int controlId_;
};
