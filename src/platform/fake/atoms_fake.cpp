/*
 * Keeps string atoms in a map with reference counts and works integer atoms out from their number
 * alone, without touching the map. Add turns a text into an atom, Delete gives one reference back
 * and Name turns an atom into text. The value tells the kinds apart: integer atoms lie below
 * 0xC000.
 */
#include "platform/fake/atoms_fake.h"

#include <string>

#include "platform/ascii.h"

namespace platform {

namespace {

constexpr std::size_t kLongestName = 255;
constexpr Atom kFirstStringAtom = 0xC000;

bool SameName(std::u16string_view a, std::u16string_view b) {
    return EqualIgnoringAsciiCase(a, b);
}

// "#123" names the integer atom 123.
bool IntegerAtom(std::u16string_view text, Atom* atom) {
    if (text.size() < 2 || text[0] != u'#') {
        return false;
    }
    unsigned long value = 0;
    for (char16_t c : text.substr(1)) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c - u'0');
        // Checked after every digit, so a long run of digits stops here before the value can
        // overflow. "#49151" is an integer atom, while "#49152" fails and Add treats it as an
        // ordinary name.
        if (value >= kFirstStringAtom) {
            return false;
        }
    }
    *atom = static_cast<Atom>(value);
    return value != 0;
}

}  // namespace

Atom FakeGlobalAtoms::Add(std::u16string_view text) {
    Atom integer = 0;
    if (IntegerAtom(text, &integer)) {
        return integer;
    }
    if (text.empty() || text.size() > kLongestName) {
        return 0;
    }
    for (auto& [atom, entry] : table) {
        if (SameName(entry.name, text)) {
            ++entry.references;
            return atom;
        }
    }
    // Skips numbers already taken, since the table is public and can be filled directly.
    while (table.count(next_) != 0) {
        ++next_;
    }
    table[next_] = Entry{std::u16string(text), 1};
    return next_++;
}

Atom FakeGlobalAtoms::Delete(Atom atom) {
    if (atom != 0 && atom < kFirstStringAtom) {
        return 0;
    }
    auto it = table.find(atom);
    if (it == table.end()) {
        return atom;
    }
    if (--it->second.references == 0) {
        table.erase(it);
    }
    return 0;
}

std::u16string FakeGlobalAtoms::Name(Atom atom) {
    if (atom != 0 && atom < kFirstStringAtom) {
        std::u16string name(1, u'#');
        for (char c : std::to_string(atom)) {
            name.push_back(static_cast<char16_t>(c));
        }
        return name;
    }
    auto it = table.find(atom);
    return it == table.end() ? std::u16string() : it->second.name;
}

}  // namespace platform
