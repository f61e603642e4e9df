#pragma once
// A drop-down list combo box that does not sort: a line's index is the order it was added in.
#include <string>
#include <string_view>

namespace platform {

class IComboBox {
public:
    virtual ~IComboBox() = default;
    // CB_ADDSTRING; the new line's index, or -1.
    virtual int AddLine(std::u16string_view text) = 0;
    virtual int Count() = 0;
    // CB_GETCURSEL: -1 when no line is selected.
    virtual int GetSelection() = 0;
    // CB_SETCURSEL; -1 clears the selection.
    virtual void SetSelection(int line) = 0;
};

}  // namespace platform
