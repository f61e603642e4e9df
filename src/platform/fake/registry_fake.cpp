#include "platform/fake/registry_fake.h"

#include <algorithm>

namespace platform {
namespace {

// Folds ASCII letters and the Latin-1 letters from 0xE0 to 0xFE, whose capitals lie 0x20 lower:
// 0xE4 becomes 0xC4. 0xF7 is the division sign, not a letter, and stays. Characters outside these
// ranges compare exactly.
char16_t Fold(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
        return static_cast<char16_t>(c - 0x20);
    }
    return c;
}

std::u16string Upper(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Fold);
    return out;
}

// Path components; empty ones (a trailing backslash) are skipped as the system does.
std::vector<std::u16string_view> Split(std::u16string_view path) {
    // The parts are views into the path, so its text must outlive them.
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // "A\B\" gives "A" and "B"; the last round starts at the end of the text, finds an empty part
    // and stops. An empty path gives no parts, so walking it stays on the starting key.
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// Whether two names are the same key, without building upper-case copies: a launcher key may
// hold thousands of subkeys.
bool SameName(std::u16string_view a, std::u16string_view b) {
    // The sizes must be compared first, since std::equal with three iterators would read past the
    // end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

}  // namespace

// Nodes are shared between the tree and open handles, so a deleted key's node lives on until its
// last handle closes.
struct FakeRegistry::Node {
    std::u16string name;
    std::uint32_t denied = 0;
    bool deleted = false;
    // Sorted by upper-case name, the order in which the registry enumerates subkeys.
    std::vector<std::shared_ptr<Node>> children;
    // The map key is the folded name; the pair holds the name as last written and the value.
    std::map<std::u16string, std::pair<std::u16string, RegValue>> values;  // by upper-case name

    std::shared_ptr<Node> Child(std::u16string_view childName) const {
        for (const auto& child : children) {
            if (SameName(child->name, childName)) {
                return child;
            }
        }
        return nullptr;
    }

    // Does not look for an existing child of that name, so callers try Child first to avoid
    // duplicates.
    std::shared_ptr<Node> AddChild(std::u16string_view childName) {
        auto child = std::make_shared<Node>();
        child->name = std::u16string(childName);
        std::u16string key = Upper(childName);
        // Inserting before the first larger name keeps the children sorted, which EnumKey relies
        // on for its indices.
        auto at = std::find_if(children.begin(), children.end(),
                               [&](const auto& c) { return Upper(c->name) > key; });
        children.insert(at, child);
        return child;
    }
};

FakeRegistry::FakeRegistry()
    : currentUser_(std::make_shared<Node>()), localMachine_(std::make_shared<Node>()) {
    currentUser_->name = u"HKEY_CURRENT_USER";
    localMachine_->name = u"HKEY_LOCAL_MACHINE";
}

FakeRegistry::~FakeRegistry() = default;

// Leads from a handle to its node, and leaves the output untouched on failure. A need of 0 skips
// the access check but still rejects unknown handles and deleted keys.
Status FakeRegistry::Resolve(RegHandle key, std::uint32_t need, std::shared_ptr<Node>* node) const {
    // The predefined roots have no entry in handles_ and pass whatever access is needed.
    if (key == kCurrentUser || key == kLocalMachine) {
        *node = key == kCurrentUser ? currentUser_ : localMachine_;
        return kSuccess;
    }
    auto it = handles_.find(key);
    if (it == handles_.end()) {
        return kInvalidHandle;
    }
    if (it->second.node->deleted) {
        return kKeyDeleted;
    }
    // All needed bits must have been granted when the handle was opened.
    if ((it->second.access & need) != need) {
        return kAccessDenied;
    }
    *node = it->second.node;
    return kSuccess;
}

RegHandle FakeRegistry::AddHandle(std::shared_ptr<Node> node, std::uint32_t access) {
    RegHandle handle = nextHandle_;
    nextHandle_ += 4;
    ++keysOpened_;
    handles_[handle] = OpenKeyEntry{std::move(node), access};
    return handle;
}

Status FakeRegistry::OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                             RegHandle* result) {
    if (!result) {
        return kInvalidParameter;
    }
    *result = kNoKey;
    std::shared_ptr<Node> node;
    // The parent handle's own access does not matter for opening a key below it.
    if (Status s = Resolve(parent, 0, &node); s != kSuccess) {
        return s;
    }
    for (std::u16string_view part : Split(subKey)) {
        node = node->Child(part);
        if (!node) {
            return kFileNotFound;
        }
    }
    // One denied bit among those asked for refuses the whole request. Only the target's denials
    // count, not those of the keys on the way.
    if (node->denied & access) {
        return kAccessDenied;
    }
    *result = AddHandle(node, access);
    return kSuccess;
}

Status FakeRegistry::CreateKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                               RegHandle* result) {
    if (!result) {
        return kInvalidParameter;
    }
    *result = kNoKey;
    std::shared_ptr<Node> node;
    if (Status s = Resolve(parent, 0, &node); s != kSuccess) {
        return s;
    }
    for (std::u16string_view part : Split(subKey)) {
        std::shared_ptr<Node> child = node->Child(part);
        if (!child) {
            // Only the deepest existing key can refuse here, because keys made in this loop start
            // with nothing denied. A refusal therefore comes before anything was added.
            if (node->denied & regaccess::kCreateSubKey) {
                return kAccessDenied;
            }
            child = node->AddChild(part);
        }
        node = child;
    }
    if (node->denied & access) {
        return kAccessDenied;
    }
    *result = AddHandle(node, access);
    return kSuccess;
}

Status FakeRegistry::CloseKey(RegHandle key) {
    if (key == kCurrentUser || key == kLocalMachine) {
        return kSuccess;
    }
    // Closing the same handle twice answers kInvalidHandle the second time.
    return handles_.erase(key) ? kSuccess : kInvalidHandle;
}

// Size is the buffer's capacity going in and the stored length coming out. With null data the call
// only reports type and size, so a caller can ask first and then allocate.
Status FakeRegistry::QueryValue(RegHandle key, std::u16string_view name, std::uint32_t* type,
                                std::uint8_t* data, std::uint32_t* size) {
    std::shared_ptr<Node> node;
    if (Status s = Resolve(key, regaccess::kQueryValue, &node); s != kSuccess) {
        return s;
    }
    // Logged before the value is looked up, so queries for missing values are recorded too, but
    // not those with a bad handle. The entry holds the key's own name, not its full path.
    queryLog_.push_back(node->name + u":" + std::u16string(name));
    if (data && !size) {
        return kInvalidParameter;
    }
    auto it = node->values.find(Upper(name));
    if (it == node->values.end()) {
        return kFileNotFound;
    }
    const RegValue& value = it->second.second;
    auto stored = static_cast<std::uint32_t>(value.data.size());
    if (type) {
        *type = value.type;
    }
    // With 6 bytes stored and room for 4, size becomes 6 and nothing is copied; the type has
    // already been reported.
    if (data && *size < stored) {
        *size = stored;
        return kMoreData;
    }
    if (data) {
        std::copy(value.data.begin(), value.data.end(), data);
    }
    if (size) {
        *size = stored;
    }
    return kSuccess;
}

Status FakeRegistry::SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t size) {
    std::shared_ptr<Node> node;
    if (Status s = Resolve(key, regaccess::kSetValue, &node); s != kSuccess) {
        return s;
    }
    if (!data && size != 0) {
        return kInvalidParameter;
    }
    // The bytes are copied, so the caller's buffer is free afterwards. Null data with size 0
    // stores an empty value.
    RegValue value{
        type, data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>()};
    // Overwriting a value also takes over the new spelling of its name.
    node->values[Upper(name)] = {std::u16string(name), std::move(value)};
    return kSuccess;
}

Status FakeRegistry::DeleteValue(RegHandle key, std::u16string_view name) {
    std::shared_ptr<Node> node;
    if (Status s = Resolve(key, regaccess::kSetValue, &node); s != kSuccess) {
        return s;
    }
    return node->values.erase(Upper(name)) ? kSuccess : kFileNotFound;
}

Status FakeRegistry::DeleteKey(RegHandle parent, std::u16string_view subKey) {
    std::shared_ptr<Node> node;
    if (Status s = Resolve(parent, 0, &node); s != kSuccess) {
        return s;
    }
    std::vector<std::u16string_view> parts = Split(subKey);
    if (parts.empty()) {
        return kAccessDenied;  // a key cannot delete itself through an empty name
    }
    std::shared_ptr<Node> owner = node;
    // The owner trails one level behind: for "A\B\C" it ends at B while node becomes C. Both are
    // needed, the one to be checked and marked, the other to drop it from its children.
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::shared_ptr<Node> child = owner->Child(parts[i]);
        if (!child) {
            return kFileNotFound;
        }
        if (i + 1 < parts.size()) {
            owner = child;
        } else {
            node = child;
        }
    }
    // A key with subkeys is refused, so a tree has to be deleted from the leaves up. Values do not
    // stand in the way and go with the key.
    if (!node->children.empty() || (node->denied & regaccess::kDelete)) {
        return kAccessDenied;
    }
    // The mark is what makes handles still open on this key answer kKeyDeleted in Resolve.
    node->deleted = true;
    std::erase(owner->children, node);
    return kSuccess;
}

Status FakeRegistry::EnumKey(RegHandle key, std::uint32_t index, char16_t* name,
                             std::uint32_t* nameChars) {
    std::shared_ptr<Node> node;
    if (Status s = Resolve(key, regaccess::kEnumerateSubKeys, &node); s != kSuccess) {
        return s;
    }
    if (!name || !nameChars) {
        return kInvalidParameter;
    }
    // The index counts into the present children. Deleting a subkey moves the later ones down by
    // one, so a loop that deletes as it goes must not advance its index.
    if (index >= node->children.size()) {
        return kNoMoreItems;
    }
    const std::u16string& childName = node->children[index]->name;
    // The capacity must include the terminator, while the length returned does not: "Run" needs
    // room for 4 and answers 3. When the room is too small, nameChars is left as it was.
    if (childName.size() + 1 > *nameChars) {
        return kMoreData;
    }
    std::copy(childName.begin(), childName.end(), name);
    name[childName.size()] = u'\0';
    *nameChars = static_cast<std::uint32_t>(childName.size());
    return kSuccess;
}

std::shared_ptr<FakeRegistry::Node> FakeRegistry::Find(RegHandle root,
                                                       std::u16string_view path) const {
    // Any root other than kLocalMachine is taken as the current user, here and in Make.
    std::shared_ptr<Node> node = root == kLocalMachine ? localMachine_ : currentUser_;
    for (std::u16string_view part : Split(path)) {
        node = node->Child(part);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

// Creates whatever part of the path is missing and ignores denied access, so a test can still fill
// a key it has closed to the program.
std::shared_ptr<FakeRegistry::Node> FakeRegistry::Make(RegHandle root, std::u16string_view path) {
    std::shared_ptr<Node> node = root == kLocalMachine ? localMachine_ : currentUser_;
    for (std::u16string_view part : Split(path)) {
        std::shared_ptr<Node> child = node->Child(part);
        node = child ? child : node->AddChild(part);
    }
    return node;
}

void FakeRegistry::DenyAccess(RegHandle root, std::u16string_view path, std::uint32_t mask) {
    // Denials add up over calls, and the key is created if needed. Handles already open keep the
    // access they were granted.
    Make(root, path)->denied |= mask;
}

void FakeRegistry::PutValue(RegHandle root, std::u16string_view path, std::u16string_view name,
                            std::uint32_t type, std::vector<std::uint8_t> data) {
    Make(root, path)->values[Upper(name)] = {std::u16string(name), RegValue{type, std::move(data)}};
}

void FakeRegistry::PutString(RegHandle root, std::u16string_view path, std::u16string_view name,
                             std::u16string_view text) {
    PutValue(root, path, name, regtype::kSz, TextToRegBytes(text));
}

void FakeRegistry::PutDword(RegHandle root, std::u16string_view path, std::u16string_view name,
                            std::uint32_t value) {
    const auto bytes = DwordToRegBytes(value);
    PutValue(root, path, name, regtype::kDword, {bytes.begin(), bytes.end()});
}

void FakeRegistry::PutKey(RegHandle root, std::u16string_view path) {
    Make(root, path);
}

bool FakeRegistry::HasKey(RegHandle root, std::u16string_view path) const {
    return Find(root, path) != nullptr;
}

std::optional<RegValue> FakeRegistry::GetValue(RegHandle root, std::u16string_view path,
                                               std::u16string_view name) const {
    std::shared_ptr<Node> node = Find(root, path);
    if (!node) {
        return std::nullopt;
    }
    auto it = node->values.find(Upper(name));
    if (it == node->values.end()) {
        return std::nullopt;
    }
    return it->second.second;
}

std::optional<std::u16string> FakeRegistry::GetString(RegHandle root, std::u16string_view path,
                                                      std::u16string_view name) const {
    std::optional<RegValue> value = GetValue(root, path, name);
    if (!value) {
        return std::nullopt;
    }
    std::u16string text;
    // Characters are stored low byte first, so 0x41 0x00 reads as "A". An odd last byte is
    // ignored, and the text ends at the first zero or at the end of the data. The value's type is
    // not checked.
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        auto c = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
        if (c == 0) {
            break;
        }
        text.push_back(c);
    }
    return text;
}

std::optional<std::uint32_t> FakeRegistry::GetDword(RegHandle root, std::u16string_view path,
                                                    std::u16string_view name) const {
    std::optional<RegValue> value = GetValue(root, path, name);
    // Shorter data counts as no number; of longer data only the first four bytes are read.
    if (!value || value->data.size() < 4) {
        return std::nullopt;
    }
    // The bytes 78 56 34 12 give 0x12345678. The top byte is widened to unsigned before its shift,
    // because as an int a value of 0x80 or more would run into the sign bit.
    return static_cast<std::uint32_t>(value->data[0] | (value->data[1] << 8) |
                                      (value->data[2] << 16) |
                                      (static_cast<std::uint32_t>(value->data[3]) << 24));
}

std::vector<std::u16string> FakeRegistry::SubkeyNames(RegHandle root,
                                                      std::u16string_view path) const {
    std::vector<std::u16string> names;
    // A missing key and a key without subkeys both give an empty list; HasKey tells them apart.
    if (std::shared_ptr<Node> node = Find(root, path)) {
        for (const auto& child : node->children) {
            names.push_back(child->name);
        }
    }
    return names;
}

}  // namespace platform
