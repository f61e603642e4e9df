/*
 * Passes global atoms straight to the system: adding answers 0 on failure, and a name that cannot
 * be read comes back as an empty text.
 */
#include "platform/win32/atoms_win32.h"

#include "platform/win32/win32.h"

namespace platform {

Atom Win32GlobalAtoms::Add(std::u16string_view text) {
    const std::wstring buffer = win32::WString(text);
    return ::GlobalAddAtomW(buffer.c_str());
}

Atom Win32GlobalAtoms::Delete(Atom atom) {
    return ::GlobalDeleteAtom(atom);
}

std::u16string Win32GlobalAtoms::Name(Atom atom) {
    // An atom's name has at most 255 characters, so it fits with its terminator.
    wchar_t buffer[256] = {};
    const UINT length = ::GlobalGetAtomNameW(atom, buffer, 256);
    return win32::U16(buffer, length);
}

}  // namespace platform
