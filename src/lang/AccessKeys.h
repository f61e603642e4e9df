#pragma once
// Access keys as the system reads them from a control's or a menu item's text: the character
// after a single "&" is underlined and, with Alt, moves to the control (or to the control that
// follows a label); "&&" shows one ampersand.
#include <string>
#include <string_view>

// The access key of a text, folded to upper case (Latin, Greek and Cyrillic letters); 0 when the
// text has none. A lone "&" at the end marks nothing.
char16_t AccessKeyOf(std::u16string_view text);
// The text as it is shown and read aloud: the marks taken out, "&&" as one "&".
std::u16string WithoutAccessKeyMarks(std::u16string_view text);
// The upper-case letter of a lower-case Latin, Latin-1, Greek or Cyrillic one; others unchanged.
char16_t FoldAccessKey(char16_t key);
