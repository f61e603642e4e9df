#pragma once
// The floor of the event figure: the least work that an insertion needs, in one process and by
// the shortest road. The same registry reads of the launcher entries (machine part, then user
// part), the same wildcard searches on the root with the same extension test, and the same atom
// posted to the same target window. No error handling beyond skipping what cannot be read.
#include <string>

namespace bench {

// Answers whether exactly one entry claimed the medium and its target was sent the command.
bool FloorEvent(const std::wstring& root);

}  // namespace bench
