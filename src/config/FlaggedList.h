#pragma once
// The text form of an entry's file and device lists in the registry: every element followed by
// ";", each element opening with the flag prefix "<1>" (on) or "<0>" (off). There is no escape,
// so a body never holds ";".
#include <string>
#include <string_view>
#include <vector>

namespace vazezoze {

inline constexpr std::u16string_view kFlagOn = u"<1>";
inline constexpr std::u16string_view kFlagOff = u"<0>";

// Splits a list text. A missing ";" after the last element is tolerated; elements without one of
// the two prefixes (empty ones included) are dropped and the others kept whole, prefix included,
// in their order. A text that opens with ";" gives no element at all, whatever follows: that is
// how the lists have always been read, and stored lists may depend on it.
std::vector<std::u16string> ParseFlaggedList(std::u16string_view text);

// Every element followed by ";"; an empty list gives the empty text.
std::u16string JoinFlaggedList(const std::vector<std::u16string>& elements);

}  // namespace vazezoze
