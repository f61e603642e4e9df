#pragma once
// The check list port over an owner-drawn list box, with its input on the system: the list box
// is subclassed so that presses and the space bar reach the check list's logic, and the dialog
// is told with a WM_COMMAND (kCheckChangedNotification) which line changed. The check state is
// kept as the line's item data. Accessibility clients get the lines as check boxes, and hear
// when one is switched.
#include "platform/check_list.h"
#include "platform/win32/row_canvas_win32.h"
#include "platform/win32/win32.h"
#include "ui/CheckListBox.h"
#include "ui/win32/accessible_lines_win32.h"

class Win32CheckList final : public platform::ICheckList, private IWin32AccessibleLines {
public:
    Win32CheckList() = default;
    Win32CheckList(const Win32CheckList&) = delete;
    Win32CheckList& operator=(const Win32CheckList&) = delete;
    ~Win32CheckList() override;

    // Takes the control's input over for `logic`, which must outlive the attachment.
    void Attach(HWND control, CCheckListBox& logic, const CheckListMetrics& metrics);
    void Detach();
    HWND Handle() const { return control_; }
    // The line whose check box changed last; the dialog reads it on the notification.
    int LastChangedLine() const { return lastChanged_; }

    int AddLine(std::u16string_view text) override;
    void Clear() override;
    int Count() override;
    std::u16string LineText(int line) override;
    int GetCheck(int line) override;
    bool SetCheck(int line, int state) override;
    int GetSelection() override;
    void SetSelection(int line) override;
    int GetCaret() override;

private:
    // The lines for accessibility clients.
    int LineCount() override { return Count(); }
    platform::AccessibleItem Line(int line) override;
    int FocusLine() override { return GetCaret(); }
    int SelectedLine() override { return GetSelection(); }
    bool LineRect(int line, RECT& client) override;
    int LineAt(POINT client) override;
    void SelectLine(int line) override;
    bool DoDefaultAction(int line) override;

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Tells the dialog that the box of `line` changed.
    void Notify(int line);

    HWND control_ = nullptr;
    CCheckListBox* logic_ = nullptr;
    CheckListMetrics metrics_;
    int lastChanged_ = -1;
    Win32AccessibleLinesServer accessible_;
};

// The device context of a check list's owner-draw request.
class Win32CheckListCanvas final : public platform::ICheckListCanvas {
public:
    Win32CheckListCanvas(HDC dc, HWND control) : row_(dc), dc_(dc), control_(control) {}

    int TextWidth(std::u16string_view text) override { return row_.TextWidth(text); }
    Color SysColor(int index) override { return row_.SysColor(index); }
    Color SetTextColor(Color color) override { return row_.SetTextColor(color); }
    Color SetBkColor(Color color) override { return row_.SetBkColor(color); }
    void FillSysColor(const platform::Rect& rect, int index) override {
        row_.FillSysColor(rect, index);
    }
    void DrawTextLine(std::u16string_view text, const platform::Rect& rect,
                      std::uint32_t format) override {
        row_.DrawTextLine(text, rect, format);
    }
    void DrawFocusRect(const platform::Rect& rect) override { row_.DrawFocusRect(rect); }
    void DrawCheckBox(const platform::Rect& box, bool checked, bool enabled) override;

private:
    platform::Win32RowCanvas row_;
    HDC dc_;
    HWND control_;
};

// The sizes of a check list's lines in a dialog: from the display's dots per inch and the
// dialog's font.
CheckListMetrics CheckListMetricsOf(HWND dialog);
