#pragma once
// Measures how wide a text is drawn, in pixels, with the font of the drawing at hand.
#include <string_view>

namespace platform {

class ITextWidth {
public:
    virtual ~ITextWidth() = default;
    virtual int TextWidth(std::u16string_view text) = 0;
};

}  // namespace platform
