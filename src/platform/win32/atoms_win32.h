#pragma once
// The system's global atom table.
#include "platform/atoms.h"

namespace platform {

class Win32GlobalAtoms final : public IGlobalAtoms {
public:
    Atom Add(std::u16string_view text) override;
    Atom Delete(Atom atom) override;
    std::u16string Name(Atom atom) override;
};

}  // namespace platform
