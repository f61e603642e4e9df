#pragma once
// The main window's controls on the system: made the first time the window needs them (its
// first show, or the chooser's first rows), from the items that the window's host took out of
// the template, as the dialog manager would have made them at the window's start: in the
// template's order (which Tab follows and which names a control for screen readers by the label
// before it), place and size mapped from dialog units, styles, identifiers, texts, the dialog's
// font, help identifiers and the default button. Until then the window has no child window, so
// the start loads none of the common controls' classes. When the template was run as it stands,
// the dialog manager made the controls and the list is only taken over. Once there, the list's
// port and its rows for screen readers are attached to it.
#include <optional>
#include <vector>

#include "lang/DialogTemplate.h"
#include "platform/list_view.h"
#include "platform/win32/list_view_win32.h"
#include "platform/win32/win32.h"
#include "platform/win32/window_win32.h"
#include "ui/win32/accessible_rows_win32.h"

class Win32LateControls final : public platform::IControlsMaker {
public:
    // `ownModule` is the module the dialog's controls belong to; `listId` the list's identifier.
    Win32LateControls(HINSTANCE ownModule, platform::Win32Window& dialog,
                      platform::Win32ListView& listView, int listId);
    Win32LateControls(const Win32LateControls&) = delete;
    Win32LateControls& operator=(const Win32LateControls&) = delete;

    // The items to make the controls from; none when the template made them or once they are
    // made.
    void Keep(std::vector<DialogTemplateItem> items) { items_ = std::move(items); }

    bool Exists() override;
    bool Make() override;

private:
    void CreateAll(HWND dialog, const std::vector<DialogTemplateItem>& items);
    HWND Create(HWND dialog, const DialogTemplateItem& item, HFONT font);

    HINSTANCE ownModule_;
    platform::Win32Window& dialog_;
    platform::Win32ListView& listView_;
    int listId_;
    std::optional<std::vector<DialogTemplateItem>> items_;
    Win32AccessibleRows rows_;  // the candidate rows for screen readers
};
