#pragma once
// The system's global atom table: short texts shared between processes by a 16-bit number.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using Atom = std::uint16_t;

class IGlobalAtoms {
public:
    virtual ~IGlobalAtoms() = default;
    // GlobalAddAtomW: the atom, 0 when it failed (an empty text or more than 255 characters).
    virtual Atom Add(std::u16string_view text) = 0;
    // GlobalDeleteAtom: 0 when the reference was released, the atom itself when it failed.
    virtual Atom Delete(Atom atom) = 0;
    // GlobalGetAtomNameW; empty when the atom does not exist.
    virtual std::u16string Name(Atom atom) = 0;
};

}  // namespace platform
