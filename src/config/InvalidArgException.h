#pragma once
// The one exception of the configuration model: a bad index into an entry array or an element
// list, or a flag operation on an element too short to carry a flag. Callers take indices from
// the same lists, so well-formed data never raises it; the main window catches it where a message
// handler returns, which aborts only the operation that went wrong.
#include <stdexcept>

class CInvalidArgException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
