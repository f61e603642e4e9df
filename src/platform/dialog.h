#pragma once
// A modal dialog as the logic behind it sees it: the texts, visibility, size and check state of
// its controls by identifier, and its end. Speaks in the system's terms (dialog results, button
// check states).
#include <cstdint>
#include <string_view>

namespace platform {

namespace dlgresult {
inline constexpr std::intptr_t kOk = 1;      // IDOK
inline constexpr std::intptr_t kCancel = 2;  // IDCANCEL
}  // namespace dlgresult

namespace bst {
inline constexpr int kUnchecked = 0;      // BST_UNCHECKED
inline constexpr int kChecked = 1;        // BST_CHECKED
inline constexpr int kIndeterminate = 2;  // BST_INDETERMINATE
}  // namespace bst

namespace sm {
inline constexpr int kCxIcon = 11;  // SM_CXICON
inline constexpr int kCyIcon = 12;  // SM_CYICON
}  // namespace sm

class IDialog {
public:
    virtual ~IDialog() = default;

    // Ends the modal run with the result once the handler at work returns; the controls stay
    // readable until then.
    virtual void EndDialog(std::intptr_t result) = 0;
    virtual void SetItemText(int id, std::u16string_view text) = 0;
    virtual void ShowItem(int id, bool visible) = 0;
    virtual bool IsItemEnabled(int id) = 0;
    // EnableWindow of a control.
    virtual void EnableItem(int id, bool enabled) = 0;
    // IsDlgButtonChecked / CheckDlgButton with a bst state.
    virtual int IsButtonChecked(int id) = 0;
    virtual void CheckButton(int id, int state) = 0;
    // Resizes a control without moving it, without changing its Z order and without activating
    // it (SetWindowPos with SWP_NOMOVE, SWP_NOZORDER and SWP_NOACTIVATE).
    virtual void SetItemSize(int id, int width, int height) = 0;
    // GetSystemMetrics with an sm index.
    virtual int SystemMetric(int index) = 0;
};

}  // namespace platform
