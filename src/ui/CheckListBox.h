#pragma once
// The decisions of a check list box: where its check boxes sit, which input toggles which line,
// and how a line is drawn. The control on the system only forwards its input and drawing here.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/accessible.h"
#include "platform/check_list.h"

// Sizes of one line in pixels, scaled with the display's dots per inch.
struct CheckListMetrics {
    int box = 13;        // the check box's side
    int margin = 2;      // space left of and right of the box, above and below a line
    int rowHeight = 17;  // of every line

    friend bool operator==(const CheckListMetrics&, const CheckListMetrics&) = default;
};

// The metrics for a display of `dpi` dots per inch (96 is 100 %) and a font whose lines are
// `textHeight` pixels high. Nonsense values count as 96 dpi and a line of text as high as a box.
CheckListMetrics CheckListMetricsFor(int dpi, int textHeight);

class CCheckListBox {
public:
    static constexpr std::uint32_t kVkSpace = 0x20;  // VK_SPACE

    explicit CCheckListBox(platform::ICheckList& list) : list_(list) {}

    // Appends a line that is not ticked; its index, or -1.
    int AddString(std::u16string_view text);
    void ResetContent() { list_.Clear(); }
    int GetCount() { return list_.Count(); }
    // A line is on only when its box reads as ticked; any other state is off.
    bool IsOn(int line) { return list_.GetCheck(line) == platform::bst::kChecked; }
    int GetCheck(int line) { return list_.GetCheck(line); }
    void SetCheck(int line, int state) { list_.SetCheck(line, state); }
    void SetOn(int line, bool on);
    int GetCurSel() { return list_.GetSelection(); }
    void SetCurSel(int line) { list_.SetSelection(line); }

    // --- Input. Each answers the line whose check box changed, or -1. ---

    // A press of the left button on `line` (-1: below the last line) at `x` pixels from the
    // line's left edge. Only a press on the box toggles; the list's own handling of the press
    // then selects the line, as for a press anywhere on it.
    int OnLeftButtonDown(int line, int x, const CheckListMetrics& metrics);
    // A key pressed in the list: the space bar toggles the line with the caret, also when no line
    // is selected. True in `handled` when the key is used up here.
    int OnKeyDown(std::uint32_t virtualKey, bool& handled);
    // Ticks an unticked line and clears a ticked one (an indeterminate one becomes ticked).
    int Toggle(int line);

    // --- Drawing ---

    // Where the box of a line occupying `line` sits: after the margin, centred vertically.
    static platform::Rect BoxRect(const platform::Rect& line, const CheckListMetrics& metrics);
    // Draws a whole line for an owner-draw request with the ods `state` bits, in the system's
    // colours (so that high-contrast themes apply).
    void DrawLine(int line, const platform::Rect& rect, std::uint32_t state,
                  const CheckListMetrics& metrics, platform::ICheckListCanvas& canvas);

    // --- Accessibility ---

    // A line as screen readers see it: its text, the role of a check box and whether it is
    // ticked (an indeterminate box reads as mixed), selected and, when the list has the keyboard
    // focus, focused (the line with the caret). A line that does not exist reads as nothing.
    platform::AccessibleItem AccessibleLine(int line, bool listFocused, bool listEnabled);

    platform::ICheckList& List() { return list_; }

private:
    platform::ICheckList& list_;
};
