// Texts that the candidate list cuts to fit its columns: entry names and file names or device
// texts of any length and characters, in fonts of any widths, drawn into columns of any width.
#include "fuzz_input.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/row_canvas_fake.h"
#include "ui/SmartListCtrl.h"

namespace {

constexpr std::u16string_view kEllipsis = u"...";

void CheckShortened(std::u16string_view text, const std::u16string& shown, int width, int margin,
                    platform::FakeTextWidth& measure) {
    if (shown == text) {
        return;
    }
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(shown.ends_with(kEllipsis));
    const std::u16string_view prefix =
        std::u16string_view(shown).substr(0, shown.size() - kEllipsis.size());
    FUZZ_CHECK(!prefix.empty() && prefix.size() <= 256);
    FUZZ_CHECK(text.starts_with(prefix));
    // Longer than the shortest possible cut only when it fits.
    if (prefix.size() > 2) {
        FUZZ_CHECK(measure.TextWidth(prefix) + measure.TextWidth(kEllipsis) + margin <= width);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    platform::FakeRowCanvas canvas;
    canvas.width.charWidth = input.Byte() % 16;
    for (int i = input.Byte() % 8; i > 0; --i) {
        const char16_t c = static_cast<char16_t>(input.Byte());
        canvas.width.widths[c] = input.Byte();
    }
    const int width = static_cast<std::int16_t>(input.U16());
    const int margin = input.Bool() ? 4 : 12;
    const std::u16string text = input.Text(255) + input.Text(255);

    CheckShortened(text, ShortenToFit(text, width, margin, canvas.width), width, margin,
                   canvas.width);

    // The same texts drawn as rows of the list, in columns of any width.
    platform::FakeListView view;
    view.focus = input.Bool();
    view.labelIndent = input.Byte() % 8;
    CSmartListCtrl list(view);
    const std::uint16_t firstWidth = input.U16();
    const std::uint16_t secondWidth = input.U16();
    list.SetColumns({u"Name", u"Datei"}, {firstWidth, secondWidth});
    list.AddRow({text, input.Text(255)}, 0);
    list.AddRow({input.Text(40), u""}, 1);
    list.SelectFirstRow();
    for (int row = 0; row < view.GetItemCount(); ++row) {
        list.DrawItem(row, canvas);
    }
    for (const auto& drawn : canvas.texts) {
        FUZZ_CHECK(drawn.text.size() <= 259);
    }
    FUZZ_CHECK(list.GetSelectedRow() == 0 || list.GetSelectedRow() == -1);
    return 0;
}
