/*
 * Turns a medium's root into a command at a target window within a single call. FloorEvent
 * collects the launcher entries of the machine and of the user, searches the root for the files
 * that each active entry names, and goes on only when exactly one entry claims a file. That file
 * becomes an open command in a global atom, posted to the window whose class is the entry's key
 * name. Nothing is kept between calls, so each call pays for the registry reads and the searches
 * anew.
 */
#include "event_floor.h"

#include <string_view>
#include <vector>

#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

using platform::win32::ScopedFindHandle;
using platform::win32::ScopedRegKey;

namespace bench {

namespace {

struct Entry {
    std::wstring key;
    std::wstring files;
    bool active = false;
};

// Asks for the size first and then for the data. A missing value, one of another type than REG_SZ
// and a failed read all give an empty text.
std::wstring ReadText(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    // The registry does not guarantee a terminating null in the stored data, so one character more
    // than the reported size is set aside and stays null.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                           &size) != ERROR_SUCCESS) {
        return {};
    }
    // Drops the stored terminator: "ab" with its null takes 6 bytes, the buffer gets 4 characters
    // and the text ends up with 2.
    text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
    return text;
}

// Appends to what is already in the list, so the order of the calls is the order of the entries; a
// part without the launcher key adds nothing.
void ReadEntries(HKEY part, std::vector<Entry>& entries) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(part, FW_WIDE(FW_REGISTRY_ROOT), 0, KEY_READ, &raw) != ERROR_SUCCESS) {
        return;
    }
    ScopedRegKey launcher(raw);
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites the length with that of the name found, so it must be set to the
        // full buffer again on every turn.
        DWORD length = 256;
        if (::RegEnumKeyExW(launcher.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        HKEY rawEntry = nullptr;
        if (::RegOpenKeyExW(launcher.Get(), name, 0, KEY_READ, &rawEntry) != ERROR_SUCCESS) {
            continue;
        }
        ScopedRegKey entryKey(rawEntry);
        Entry entry;
        entry.key = name;
        // The texts of Name, Prog and Devs are dropped: these reads are made for their cost alone,
        // to match the work being compared.
        ReadText(entryKey.Get(), L"Name");
        ReadText(entryKey.Get(), L"Prog");
        entry.files = ReadText(entryKey.Get(), L"Files");
        ReadText(entryKey.Get(), L"Devs");
        DWORD active = 0;
        DWORD size = sizeof active;
        entry.active =
            ::RegQueryValueExW(entryKey.Get(), L"Activ", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&active), &size) == ERROR_SUCCESS &&
            active != 0;
        entries.push_back(std::move(entry));
    }
}

// The first name that the alternative finds with the pattern's extension (the last one for the
// last alternative); empty when none.
std::wstring Search(const std::wstring& root, std::wstring_view pattern, bool last) {
    // "claimed.abc" gives the extension "abc"; a pattern without a dot is compared as a whole.
    const std::size_t dot = pattern.find(L'.');
    const std::wstring_view extension =
        dot == std::wstring_view::npos ? pattern : pattern.substr(dot + 1);
    WIN32_FIND_DATAW found;
    ScopedFindHandle find(::FindFirstFileW((root + std::wstring(pattern)).c_str(), &found));
    std::wstring taken;
    if (!find) {
        return taken;
    }
    do {
        // Windows wildcards can also match a file's short name, so "*.abc" may return "x.abcd";
        // this test on the long name, which is case-sensitive, rejects it.
        if (std::wstring_view(found.cFileName).ends_with(extension)) {
            taken = found.cFileName;
            // The last alternative walks through the whole listing and keeps overwriting the name,
            // so its cost grows with the number of matching files.
            if (!last) {
                break;
            }
        }
    } while (::FindNextFileW(find.Get(), &found));
    return taken;
}

// The file that the entry's switched-on elements claim; empty when none.
std::wstring Claim(const std::wstring& root, std::wstring_view files) {
    std::wstring claimed;
    while (!files.empty()) {
        const std::size_t end = files.find(L';');
        std::wstring_view element = files.substr(0, end);
        // A list without a final semicolon ends here too: npos leaves the rest empty and the loop
        // stops.
        files = end == std::wstring_view::npos ? std::wstring_view() : files.substr(end + 1);
        if (!element.starts_with(L"<1>")) {
            continue;
        }
        element.remove_prefix(3);
        // For "a.x<|>b.y" the first turn searches "a.x" with the separator at 3; without a hit, 6
        // characters are removed and "b.y" is searched as the last alternative. A hit in an
        // earlier alternative skips the remaining ones of that element, but later elements are
        // still searched and may replace the claim.
        for (;;) {
            const std::size_t separator = element.find(L"<|>");
            const bool last = separator == std::wstring_view::npos;
            const std::wstring found = Search(root, element.substr(0, separator), last);
            if (!found.empty()) {
                claimed = found;
                if (!last) {
                    break;
                }
            }
            if (last) {
                break;
            }
            element.remove_prefix(separator + 3);
        }
    }
    return claimed;
}

}  // namespace

bool FloorEvent(const std::wstring& root) {
    std::vector<Entry> entries;
    ReadEntries(HKEY_LOCAL_MACHINE, entries);
    ReadEntries(HKEY_CURRENT_USER, entries);
    // Points into the vector, which must not grow or shrink from here on.
    const Entry* claiming = nullptr;
    std::wstring file;
    int claims = 0;
    for (const Entry& entry : entries) {
        if (!entry.active) {
            continue;
        }
        std::wstring found = Claim(root, entry.files);
        if (!found.empty()) {
            ++claims;
            claiming = &entry;
            file = std::move(found);
        }
    }
    // No claim leaves nothing to open, and several leave the choice open; neither sends anything.
    if (claims != 1) {
        return false;
    }
    // The root must already end in a backslash, since the file name is joined to it directly. The
    // atom's number is valid in other processes, where a pointer to the text would not be.
    const ATOM atom = ::GlobalAddAtomW((L"[open(\"" + root + file + L"\")]").c_str());
    HWND target = ::FindWindowW(claiming->key.c_str(), nullptr);
    return atom != 0 && target != nullptr && ::PostMessageW(target, WM_USER + 1, 0, atom);
}

}  // namespace bench
