#pragma once
// The row drawing context over the device context of an owner-draw request.
#include "platform/list_view.h"
#include "platform/win32/win32.h"

namespace platform {

class Win32RowCanvas final : public IRowCanvas {
public:
    explicit Win32RowCanvas(HDC dc) : dc_(dc) {}

    int TextWidth(std::u16string_view text) override;
    Color SysColor(int index) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    void FillSysColor(const Rect& rect, int index) override;
    void DrawTextLine(std::u16string_view text, const Rect& rect, std::uint32_t format) override;
    void DrawFocusRect(const Rect& rect) override;

private:
    HDC dc_;
};

}  // namespace platform
