#pragma once
// A global atom table in memory with the system's rules: names up to 255 characters, compared
// without regard to letter case, counted references, and "#nnn" for the integer atoms below
// 0xC000, which are never stored.
#include <map>

#include "platform/atoms.h"

namespace platform {

class FakeGlobalAtoms final : public IGlobalAtoms {
public:
    Atom Add(std::u16string_view text) override;
    Atom Delete(Atom atom) override;
    std::u16string Name(Atom atom) override;

    struct Entry {
        std::u16string name;
        int references = 0;
    };
    std::map<Atom, Entry> table;

private:
    Atom next_ = 0xC000;
};

}  // namespace platform
