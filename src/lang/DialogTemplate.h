#pragma once
// Dialog templates as a language module holds them (DLGTEMPLATE and DLGTEMPLATEEX), read byte by
// byte within their size. A window may make its controls itself, later than the dialog manager
// would: it runs the dialog from a copy of its template without the items, and makes the controls
// from the items saved here when they are first needed, in the template's order, with the
// template's own places, sizes, styles, identifiers and texts. A template that does not read
// cleanly is not copied: the caller uses it as it stands.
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
    // The class by name; a class the template gives by number is one of the system's, named here.
    std::u16string className;
    std::u16string title;
};

struct DialogWithoutItems {
    // The template's header alone, no item counted; as DWORD-aligned as the system needs it when
    // the vector's storage is (a vector's storage from the heap always is).
    std::vector<std::uint8_t> copy;
    // The items in the template's order, which is the order of the window's controls: Tab
    // visits them in it, and a screen reader names a control by the label before it.
    std::vector<DialogTemplateItem> items;
};

// The window styles with which the dialog manager creates an item's control: a child window that
// tells its parent nothing of its creation and end, with a sunken edge (the client edge) in place
// of a flat border.
struct ControlStyles {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
};
ControlStyles CreationStyles(const DialogTemplateItem& item);

// The template of `size` bytes without its items, and the items. None (the template is to be
// used as it stands) when the template does not read cleanly within its size, when not exactly
// one item has the identifier `required` (the control the window's code looks for), or when an
// item is one the caller could not make alike: its class a number that names none of the
// system's classes, or an empty name; its title by number; creation data of its own.
std::optional<DialogWithoutItems> TakeItemsOut(std::span<const std::uint8_t> dialogTemplate,
                                               std::uint32_t required);
