#pragma once
// The main window's candidate list on the system: made the first time the window needs it, from
// the item that the window's host took out of the template, as the dialog manager would have
// made it at the window's start (place and size mapped from dialog units, styles, identifier,
// the dialog's font, its place in the window's order right after the control before it in the
// template, which names it for screen readers and comes before it for Tab). When the template
// was run as it stands, the dialog manager made the list and it is only taken over. Once there,
// the list's port and its rows for screen readers are attached to it.
#include <optional>

#include "lang/DialogTemplate.h"
#include "platform/list_view.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_win32.h"
#include "ui/win32/accessible_rows_win32.h"

class Win32ChooserList final : public platform::IListViewMaker {
public:
    // `ownModule` is the module the dialog's controls belong to; `id` the list's identifier.
    Win32ChooserList(HINSTANCE ownModule, platform::Win32Window& dialog,
                     platform::Win32ListView& listView, int id);
    Win32ChooserList(const Win32ChooserList&) = delete;
    Win32ChooserList& operator=(const Win32ChooserList&) = delete;

    // The item to make the list from; none when the template made it.
    void Keep(std::optional<DialogTemplateItem> item) { item_ = std::move(item); }

    bool Exists() override;
    bool Make() override;

private:
    HWND Create(HWND dialog, const DialogTemplateItem& item);

    HINSTANCE ownModule_;
    platform::Win32Window& dialog_;
    platform::Win32ListView& listView_;
    int id_;
    std::optional<DialogTemplateItem> item_;
    Win32AccessibleRows rows_;  // the candidate rows for screen readers
};
