/*
 * Answers wildcard searches from a map of folders, each with a list of entries. Adding a file or
 * folder goes through AddEntry, which also builds missing parents. Find splits its pattern at the
 * last backslash, looks up the folder and collects the entries that match; matching rewrites the
 * name pattern into an expression and runs a memoising matcher over it. The enumeration handed out
 * owns a copy of its hits, so later changes to the tree do not reach it, but it refers to the
 * search's open counter and must be destroyed before the search.
 */
#include "platform/fake/file_search_fake.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace platform {
namespace {

// The letters the tests use: ASCII, Latin-1, Greek and Cyrillic. The system folds with its full
// upper-case table.
char16_t Upper(char16_t c) {
    if (c >= u'a' && c <= u'z') {
        return static_cast<char16_t>(c - 0x20);
    }
    // The two exceptions have no capital 0x20 below them: 0xF7 is the division sign, and 0x3C2,
    // the final sigma, would land on the unassigned 0x3A2.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F)) {
        return static_cast<char16_t>(c - 0x20);
    }
    // These letters sit 0x50 above their capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F) {
        return static_cast<char16_t>(c - 0x50);
    }
    if (c == 0xFF) {
        return 0x178;
    }
    return c;
}

std::u16string UpperText(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = Upper(c);
    }
    return out;
}

// The folder key: upper case, no final backslash ("M:\" and "M:" are the same root).
std::u16string FolderKey(std::u16string_view path) {
    while (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    return UpperText(path);
}

// Expects a key from FolderKey; with its backslash still on, "M:\" has three characters and would
// not count as a root.
bool IsDriveRoot(std::u16string_view key) {
    return key.size() == 2 && key[1] == u':';
}

// The system turns a search pattern into the file system's expression: "?" becomes a
// question mark that may stop at a dot or the end ('>'), "." before a wildcard or at the end a
// dot that may also match the end of the name ('"'), and "*" before a dot a star that does not
// pass the last dot of the name ('<').
std::u16string Expression(std::u16string_view pattern) {
    // For example "*.*" becomes <"*: the first star sees a dot next, the dot sees a star next, and
    // the last star has no follower and stays as it is.
    std::u16string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        const bool last = i + 1 == pattern.size();
        const char16_t next = last ? u'\0' : pattern[i + 1];
        if (c == u'?') {
            out.push_back(u'>');
        } else if (c == u'.' && (last || next == u'?' || next == u'*')) {
            out.push_back(u'"');
        } else if (c == u'*' && next == u'.') {
            out.push_back(u'<');
        } else {
            out.push_back(Upper(c));
        }
    }
    return out;
}

// Matches a name against an expression, remembering every (expression position, name position)
// pair it has decided: a pattern of many stars would otherwise try exponentially many splits of
// a name that does not match.
class NameMatcher {
public:
    // Keeps only views, so the expression and the name must outlive the matcher. Both positions
    // may also stand at the end, hence the extra row and column: 3 tokens and a name of 6
    // characters need 4 * 7 = 28 cells.
    NameMatcher(std::u16string_view expr, std::u16string_view name)
        : expr_(expr),
          name_(name),
          lastDot_(name.rfind(u'.')),
          decided_((expr.size() + 1) * (name.size() + 1), kUndecided) {}

    // The reference into decided_ survives the recursion because the vector never changes size.
    // Recursive calls always move to a larger e, so a cell is not entered again while it is being
    // decided.
    bool From(std::size_t e, std::size_t n) {
        std::int8_t& decided = decided_[e * (name_.size() + 1) + n];
        if (decided == kUndecided) {
            decided = Decide(e, n) ? 1 : 0;
        }
        return decided == 1;
    }

private:
    static constexpr std::int8_t kUndecided = -1;

    // Tokens that take at most one character advance within the loop; the two star tokens try
    // their splits through From and return its verdict on the rest.
    bool Decide(std::size_t e, std::size_t n) {
        while (e < expr_.size()) {
            const char16_t token = expr_[e];
            if (token == u'*') {
                // The bound is inclusive: the star may take nothing (k == n) or the whole rest of
                // the name.
                for (std::size_t k = n; k <= name_.size(); ++k) {
                    if (From(e + 1, k)) {
                        return true;
                    }
                }
                return false;
            }
            if (token == u'<') {
                // Any characters, but not the last dot of the name.
                for (std::size_t k = n; k <= name_.size(); ++k) {
                    if (From(e + 1, k)) {
                        return true;
                    }
                    // Checked after the attempt at k, so the star may stop in front of the last
                    // dot but not swallow it. In "a.b.c" lastDot_ is 3, and a star starting at 0
                    // tries 0 to 3 and gives up. Without a dot lastDot_ is npos and every split is
                    // tried.
                    if (k < name_.size() && k == lastDot_) {
                        return false;
                    }
                }
                return false;
            }
            if (token == u'>') {
                if (n == name_.size() || name_[n] == u'.') {
                    while (e < expr_.size() && expr_[e] == u'>') {
                        ++e;
                    }
                    continue;
                }
                ++e;
                ++n;
                continue;
            }
            if (token == u'"') {
                // At the end of the name the token passes without taking anything. That is how <"*
                // matches "readme": the first star takes all six letters, this token passes, and
                // the last star takes nothing.
                if (n < name_.size() && name_[n] == u'.') {
                    ++n;
                } else if (n != name_.size()) {
                    return false;
                }
                ++e;
                continue;
            }
            // Expression has already upper-cased the tokens, so only the name is folded here.
            if (n == name_.size() || Upper(name_[n]) != token) {
                return false;
            }
            ++e;
            ++n;
        }
        // Leftover characters mean no match: "a" does not match "ab".
        return n == name_.size();
    }

    std::u16string_view expr_;
    std::u16string_view name_;
    std::size_t lastDot_;
    std::vector<std::int8_t> decided_;
};

class FakeFileEnumeration final : public IFileEnumeration {
public:
    FakeFileEnumeration(std::vector<FoundFile> found, int& openSearches)
        : found_(std::move(found)), openSearches_(openSearches) {
        ++openSearches_;
    }
    // A copy would lower the counter when destroyed without ever having raised it.
    FakeFileEnumeration(const FakeFileEnumeration&) = delete;
    FakeFileEnumeration& operator=(const FakeFileEnumeration&) = delete;
    ~FakeFileEnumeration() override { --openSearches_; }

    bool Next(FoundFile* found) override {
        // Once exhausted, further calls keep answering false and leave *found as it was.
        if (next_ >= found_.size()) {
            return false;
        }
        *found = found_[next_++];
        return true;
    }

private:
    std::vector<FoundFile> found_;
    std::size_t next_ = 0;
    int& openSearches_;
};

}  // namespace

bool FakeFileSearch::Matches(std::u16string_view namePattern, std::u16string_view name) {
    const std::u16string expr = Expression(namePattern);
    return NameMatcher(expr, name).From(0, 0);
}

std::unique_ptr<IFileEnumeration> FakeFileSearch::Find(std::u16string_view pattern, Status* error) {
    // Recorded before any check, so searches that fail are listed too.
    patterns.emplace_back(pattern);
    if (failure != kSuccess) {
        *error = failure;
        return nullptr;
    }
    // "M:\data\*.abc" gives the folder "M:\data" and the name pattern "*.abc".
    const std::size_t slash = pattern.rfind(u'\\');
    if (slash == std::u16string_view::npos) {
        *error = kPathNotFound;
        return nullptr;
    }
    auto folder = folders_.find(FolderKey(pattern.substr(0, slash)));
    if (folder == folders_.end()) {
        *error = kPathNotFound;
        return nullptr;
    }
    const std::u16string_view namePattern = pattern.substr(slash + 1);
    std::vector<FoundFile> found;
    // A pattern ending in a backslash has no name part and finds nothing, even in a folder with
    // entries.
    if (!namePattern.empty()) {
        for (const FoundFile& entry : folder->second.entries) {
            // One test covers both names, so an entry matching by both is still found once.
            if (Matches(namePattern, entry.name) ||
                (!entry.shortName.empty() && Matches(namePattern, entry.shortName))) {
                found.push_back(entry);
            }
        }
    }
    // A known folder without hits gives a different error from an unknown folder.
    if (found.empty()) {
        *error = kFileNotFound;
        return nullptr;
    }
    *error = kSuccess;
    return std::make_unique<FakeFileEnumeration>(std::move(found), openSearches_);
}

FakeFileSearch::Folder& FakeFileSearch::EnsureFolder(std::u16string_view path) {
    const std::u16string key = FolderKey(path);
    auto it = folders_.find(key);
    if (it != folders_.end()) {
        return it->second;
    }
    Folder folder;
    // Because of this, "*" in an empty drive root ends in kFileNotFound, while in an empty folder
    // it finds the two dot entries.
    if (!IsDriveRoot(key)) {
        folder.entries.push_back({u".", {}, fileattr::kDirectory});
        folder.entries.push_back({u"..", {}, fileattr::kDirectory});
    }
    // Map nodes do not move, so the reference stays valid when other folders are added.
    Folder& added = folders_.emplace(key, std::move(folder)).first->second;
    return added;
}

// Takes the entry's name from the last part of the path, so callers leave it empty. A path without
// a parent is ignored.
void FakeFileSearch::AddEntry(std::u16string_view path, FoundFile entry) {
    while (!path.empty() && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind(u'\\');
    const std::u16string_view parent =
        slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
    if (parent.empty()) {
        return;
    }
    entry.name = std::u16string(path.substr(slash + 1));
    // A directory is recorded twice: as a folder that can hold entries and, below, as an entry of
    // its parent.
    if (entry.attributes & fileattr::kDirectory) {
        EnsureFolder(path);
    }
    const std::size_t parentSlash = parent.rfind(u'\\');
    // Recursion climbs until the parent is known or is a root. For "M:\a\b.txt" in an empty tree
    // it adds "M:\a" first, whose parent "M:" has no backslash and is simply created by
    // EnsureFolder.
    if (parentSlash != std::u16string_view::npos && folders_.count(FolderKey(parent)) == 0) {
        AddEntry(parent, FoundFile{{}, {}, fileattr::kDirectory});
    }
    Folder& folder = EnsureFolder(parent);
    const std::u16string upper = UpperText(entry.name);
    // Adding a name again, in whatever letter case, replaces the entry in place and so keeps its
    // position in the enumeration.
    for (FoundFile& existing : folder.entries) {
        if (UpperText(existing.name) == upper) {
            existing = std::move(entry);
            return;
        }
    }
    folder.entries.push_back(std::move(entry));
}

void FakeFileSearch::AddFolder(std::u16string_view path, std::uint32_t attributes) {
    // A root is not an entry of any folder, so its attributes have nowhere to go and are dropped.
    if (IsDriveRoot(FolderKey(path))) {
        EnsureFolder(path);
        return;
    }
    AddEntry(path, FoundFile{{}, {}, attributes | fileattr::kDirectory});
}

void FakeFileSearch::AddFile(std::u16string_view path, std::u16string_view shortName,
                             std::uint32_t attributes) {
    AddEntry(path, FoundFile{{}, std::u16string(shortName), attributes});
}

void FakeFileSearch::RemoveTree(std::u16string_view path) {
    const std::u16string key = FolderKey(path);
    for (auto it = folders_.begin(); it != folders_.end();) {
        // The backslash in the prefix protects siblings: removing "M:\AB" must leave "M:\ABC"
        // alone.
        if (it->first == key || it->first.starts_with(key + u"\\")) {
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
    // A drive's key has no backslash and no parent entry to erase. For a single file this step
    // does all the work, as the loop above finds no folder of that name.
    const std::size_t slash = key.rfind(u'\\');
    if (slash != std::u16string::npos) {
        auto parent = folders_.find(key.substr(0, slash));
        if (parent != folders_.end()) {
            std::erase_if(parent->second.entries, [&](const FoundFile& entry) {
                return UpperText(entry.name) == key.substr(slash + 1);
            });
        }
    }
}

}  // namespace platform
