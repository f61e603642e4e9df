#include "helper/install_folder.h"

#include <algorithm>
#include <vector>

namespace install_helper {

namespace {

constexpr char16_t AsciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// Characters that no file name may hold; the colon also names a stream of a file.
bool IsForbidden(char16_t c) {
    return c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
           c == u'*';
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices, with any extension and trailing blanks.
bool IsDeviceName(std::u16string_view part) {
    std::u16string_view base = part.substr(0, part.find(u'.'));
    while (!base.empty() && base.back() == u' ') {
        base.remove_suffix(1);
    }
    for (const std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
        if (SameIgnoringAsciiCase(base, device)) {
            return true;
        }
    }
    if (base.size() == 4 && (SameIgnoringAsciiCase(base.substr(0, 3), u"COM") ||
                             SameIgnoringAsciiCase(base.substr(0, 3), u"LPT"))) {
        // The system counts the superscript digits as port numbers too.
        const char16_t n = base[3];
        return (n >= u'1' && n <= u'9') || n == u'\u00b9' || n == u'\u00b2' || n == u'\u00b3';
    }
    return false;
}

// The parts of a normal form below its drive ("C:\a\b" gives "a", "b").
std::vector<std::u16string_view> Parts(std::u16string_view normal) {
    std::vector<std::u16string_view> parts;
    std::size_t at = 3;
    while (at < normal.size()) {
        const std::size_t end = std::min(normal.find(u'\\', at), normal.size());
        parts.push_back(normal.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

}  // namespace

std::optional<std::u16string> NormalFolder(std::u16string_view path) {
    // A drive letter, its colon and a separator: nothing relative to a drive's current folder,
    // nothing of a share or of the system's device namespace.
    if (path.size() < 3 ||
        !((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) ||
        path[1] != u':' || !IsSeparator(path[2])) {
        return std::nullopt;
    }
    std::vector<std::u16string_view> parts;
    std::size_t at = 3;
    while (at <= path.size()) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::u16string_view part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == u".") {
            continue;
        }
        if (part == u"..") {
            // Above the drive's root is the root, as the system reads it.
            if (!parts.empty()) {
                parts.pop_back();
            }
            continue;
        }
        for (const char16_t c : part) {
            if (IsForbidden(c)) {
                return std::nullopt;
            }
        }
        // The system drops trailing dots and blanks of some parts and keeps those of others:
        // such a name could stand for two folders.
        if (part.back() == u'.' || part.back() == u' ' || IsDeviceName(part)) {
            return std::nullopt;
        }
        parts.push_back(part);
    }
    std::u16string normal{AsciiUpper(path[0]), u':', u'\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            normal += u'\\';
        }
        normal += parts[i];
    }
    if (normal.size() > kMaxFolderLength) {
        return std::nullopt;
    }
    return normal;
}

std::vector<std::u16string> InstalledFolders() {
    std::vector<std::u16string> folders{std::u16string(kPolicyFolderName)};
    for (const std::u16string_view culture : kPolicyCultures) {
        folders.push_back(std::u16string(kPolicyFolderName) + u'\\' + std::u16string(culture));
    }
    return folders;
}

std::vector<std::u16string> InstalledFiles() {
    std::vector<std::u16string> files(kInstalledFileNames.begin(), kInstalledFileNames.end());
    files.push_back(std::u16string(kPolicyFolderName) + u'\\' +
                    std::u16string(kPolicyTemplateName));
    for (const std::u16string_view culture : kPolicyCultures) {
        files.push_back(std::u16string(kPolicyFolderName) + u'\\' + std::u16string(culture) +
                        u'\\' + std::u16string(kPolicyTextsName));
    }
    return files;
}

namespace {

// Any other letter than A to Z in a path makes it no installed one, whatever the file system's
// case rules say of it.
bool IsAmong(std::u16string_view path, const std::vector<std::u16string>& installed) {
    return std::any_of(installed.begin(), installed.end(),
                       [&](std::u16string_view one) { return SameIgnoringAsciiCase(path, one); });
}

}  // namespace

bool IsInstalledFolder(std::u16string_view path) {
    return IsAmong(path, InstalledFolders());
}

bool IsInstalledFile(std::u16string_view path) {
    return IsAmong(path, InstalledFiles());
}

FolderContents ContentsOf(std::span<const FolderEntry> entries) {
    const std::vector<std::u16string> folders = InstalledFolders();
    const std::vector<std::u16string> files = InstalledFiles();
    bool empty = true;
    bool agent = false;
    for (const FolderEntry& entry : entries) {
        if (entry.path == u"." || entry.path == u"..") {
            continue;
        }
        empty = false;
        const bool allowed = (entry.kind == EntryKind::kFolder && IsAmong(entry.path, folders)) ||
                             (entry.kind == EntryKind::kPlainFile && IsAmong(entry.path, files));
        if (!allowed) {
            return FolderContents::kHoldsOther;
        }
        agent = agent || (entry.kind == EntryKind::kPlainFile &&
                          SameIgnoringAsciiCase(entry.path, kAgentFileName));
    }
    if (empty) {
        return FolderContents::kEmpty;
    }
    return agent ? FolderContents::kHoldsTheAgent : FolderContents::kHoldsOther;
}

static_assert(std::all_of(kInstalledFileNames.begin(), kInstalledFileNames.end(),
                          [](std::u16string_view name) {
                              return name.size() <= kLongestInstalledName;
                          }) &&
                  std::all_of(kPolicyCultures.begin(), kPolicyCultures.end(),
                              [](std::u16string_view culture) {
                                  return kPolicyFolderName.size() + 1 + culture.size() + 1 +
                                             kPolicyTextsName.size() <=
                                         kLongestInstalledName;
                              }),
              "the folder's longest length leaves room for every installed path");

bool IsBelow(std::u16string_view folder, std::u16string_view parent) {
    if (folder.size() < 3 || parent.size() < 3 || folder.substr(0, 3) != parent.substr(0, 3)) {
        return false;
    }
    const std::vector<std::u16string_view> inner = Parts(folder);
    const std::vector<std::u16string_view> outer = Parts(parent);
    if (inner.size() <= outer.size()) {
        return false;
    }
    for (std::size_t i = 0; i < outer.size(); ++i) {
        if (!SameIgnoringAsciiCase(inner[i], outer[i])) {
            return false;
        }
    }
    return true;
}

std::vector<std::u16string> FoldersAbove(std::u16string_view folder) {
    std::vector<std::u16string> above;
    const std::vector<std::u16string_view> parts = Parts(folder);
    std::u16string path(folder.substr(0, 3));
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (i > 0) {
            path += u'\\';
        }
        path += parts[i];
        above.push_back(path);
    }
    return above;
}

FolderRuling RuleOnFolder(std::u16string_view folder, std::u16string_view programFiles,
                          bool allowAnyFolder, FolderContents contents) {
    const std::optional<std::u16string> normal = NormalFolder(folder);
    if (!normal) {
        return FolderRuling::kRefuseUnusable;
    }
    // A program files folder that cannot be read counts as none: every folder is then outside.
    const std::optional<std::u16string> protectedRoot = NormalFolder(programFiles);
    if (protectedRoot && IsBelow(*normal, *protectedRoot)) {
        return FolderRuling::kInstall;
    }
    if (!allowAnyFolder) {
        return FolderRuling::kRefuseOutside;
    }
    // The program files folder itself and the drive's root are never a program folder: both
    // hold other programs, whose rights the protection would replace.
    if (contents == FolderContents::kHoldsOther || Parts(*normal).empty() ||
        (protectedRoot && SameIgnoringAsciiCase(*normal, *protectedRoot))) {
        return FolderRuling::kRefuseOccupied;
    }
    return FolderRuling::kInstallAndProtect;
}

std::u16string AutostartCommand(std::u16string_view agentPath) {
    std::u16string command = u"\"";
    for (const char16_t c : agentPath) {
        command += AsciiUpper(c);
    }
    command += u'"';
    return command;
}

}  // namespace install_helper
