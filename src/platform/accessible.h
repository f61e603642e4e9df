#pragma once
// What an accessibility client (a screen reader, a magnifier, UI Automation through its bridge)
// learns of one element of a control: its name, role and state, in the system's own numbers
// (ROLE_SYSTEM_..., STATE_SYSTEM_..., EVENT_OBJECT_...).
#include <cstdint>
#include <string>

namespace platform {

namespace role {
inline constexpr std::uint32_t kList = 0x21;         // ROLE_SYSTEM_LIST
inline constexpr std::uint32_t kListItem = 0x22;     // ROLE_SYSTEM_LISTITEM
inline constexpr std::uint32_t kCheckButton = 0x2C;  // ROLE_SYSTEM_CHECKBUTTON
}  // namespace role

namespace state {
inline constexpr std::uint32_t kUnavailable = 0x00000001;  // STATE_SYSTEM_UNAVAILABLE
inline constexpr std::uint32_t kSelected = 0x00000002;     // STATE_SYSTEM_SELECTED
inline constexpr std::uint32_t kFocused = 0x00000004;      // STATE_SYSTEM_FOCUSED
inline constexpr std::uint32_t kChecked = 0x00000010;      // STATE_SYSTEM_CHECKED
inline constexpr std::uint32_t kMixed = 0x00000020;        // STATE_SYSTEM_MIXED
inline constexpr std::uint32_t kFocusable = 0x00100000;    // STATE_SYSTEM_FOCUSABLE
inline constexpr std::uint32_t kSelectable = 0x00200000;   // STATE_SYSTEM_SELECTABLE
}  // namespace state

namespace winevent {
inline constexpr std::uint32_t kFocus = 0x8005;        // EVENT_OBJECT_FOCUS
inline constexpr std::uint32_t kSelection = 0x8006;    // EVENT_OBJECT_SELECTION
inline constexpr std::uint32_t kStateChange = 0x800A;  // EVENT_OBJECT_STATECHANGE
}  // namespace winevent

// One line or row of a list as a client sees it.
struct AccessibleItem {
    std::u16string name;
    std::uint32_t role = 0;
    std::uint32_t state = 0;

    friend bool operator==(const AccessibleItem&, const AccessibleItem&) = default;
};

}  // namespace platform
