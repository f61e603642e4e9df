#pragma once
// The rows of the main window's candidate list for accessibility clients: the list view is
// subclassed so that it serves the program's own object, whose children are the rows, each named
// by both its columns. The rows are drawn by the program, and Wine's generic object for a list
// view has no rows at all.
#include "platform/list_view.h"
#include "platform/win32/win32.h"
#include "ui/win32/accessible_lines_win32.h"

class Win32AccessibleRows final : private IWin32AccessibleLines {
public:
    // `view` reads the same control's rows.
    explicit Win32AccessibleRows(platform::IListView& view) : view_(view) {}
    Win32AccessibleRows(const Win32AccessibleRows&) = delete;
    Win32AccessibleRows& operator=(const Win32AccessibleRows&) = delete;
    ~Win32AccessibleRows() { Detach(); }

    void Attach(HWND listView);
    void Detach();

private:
    int LineCount() override { return view_.GetItemCount(); }
    platform::AccessibleItem Line(int line) override;
    int FocusLine() override;
    int SelectedLine() override;
    bool LineRect(int line, RECT& client) override;
    int LineAt(POINT client) override;
    void SelectLine(int line) override;
    // A row is started with Enter or a double-click, which a client can give itself.
    bool DoDefaultAction(int) override { return false; }

    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);

    platform::IListView& view_;
    HWND control_ = nullptr;
    Win32AccessibleLinesServer accessible_;
};
