#pragma once
// Dialog templates as a language module holds them (DLGTEMPLATE and DLGTEMPLATEEX), read byte by
// byte within their size. A window may make one of its controls itself, later than the dialog
// manager would: it runs the dialog from a copy of its template without that control's item, and
// makes the control from the item saved here when it is first needed, with the template's own
// place, size, styles and identifier. A template that does not read cleanly is not copied: the
// caller uses it as it stands.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One control's item of a template, as the dialog manager would create it.
struct DialogTemplateItem {
    std::uint32_t helpId = 0;  // DLGTEMPLATEEX only
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    // Place and size in dialog units.
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::uint32_t id = 0;
    std::u16string className;
    std::u16string title;
    // Its place among the template's items (0 for the first): the control comes right after the
    // one before it in the window's order, as the dialog manager would have put it.
    std::size_t index = 0;
};

struct DialogWithoutItem {
    // The template without the item, its item count one less; as DWORD-aligned as the system
    // needs it when the vector's storage is (a vector's storage from the heap always is).
    std::vector<std::uint8_t> copy;
    DialogTemplateItem item;
};

// The window styles with which the dialog manager creates an item's control: a child window that
// tells its parent nothing of its creation and end, with a sunken edge (the client edge) in place
// of a flat border.
struct ControlStyles {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};
ControlStyles CreationStyles(const DialogTemplateItem& item);

// The template of `size` bytes without the one item whose identifier is `id`. None (the
// template is to be used as it stands) when the template does not read cleanly within its size,
// when no item or more than one item has that identifier, or when the item is one the caller
// could not make alike: its class or its title given by number, or creation data of its own.
std::optional<DialogWithoutItem> TakeItemOut(std::span<const std::uint8_t> dialogTemplate,
                                             std::uint32_t id);
