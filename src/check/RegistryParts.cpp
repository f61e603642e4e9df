/*
 * Reads the launcher key of the machine and of the user separately into plain snapshots, then
 * tells from these which part an entry comes from. ReadPart lists the subkeys, passes over
 * reserved ones and takes four texts of each through ReadText; a failure on one subkey or value is
 * recorded there and does not stop the rest. OriginOf no longer touches the registry: it looks the
 * key up in both snapshots and counts only subkeys for which GivesEntry holds.
 */
#include "check/RegistryParts.h"

#include "config/RegistryAccess.h"
#include "config/VazezozeData.h"

using namespace platform;

namespace check {
namespace {

// A value's text as the load takes it; nullopt when missing or unreadable.
std::optional<std::u16string> ReadText(IRegistry& registry, RegHandle key,
                                       std::u16string_view name) {
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (registry.QueryValue(key, name, &type, nullptr, &size) != kSuccess) {
        return std::nullopt;
    }
    // A value growing between the two queries is read at its new size once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<std::uint8_t> data(size);
        std::uint32_t fetched = size;
        const Status status = registry.QueryValue(key, name, &type, data.data(), &fetched);
        if (status == kSuccess) {
            // The smaller of both sizes keeps the conversion inside the buffer.
            return vazezoze::RegBytesToText(data.data(), std::min(fetched, size));
        }
        if (status != kMoreData) {
            return std::nullopt;
        }
        // A value that has outgrown the second buffer as well counts as unreadable.
        size = fetched;
    }
    return std::nullopt;
}

PartView ReadPart(IRegistry& registry, Part part) {
    PartView view;
    view.part = part;
    const RegHandle root = part == Part::kMachine ? kLocalMachine : kCurrentUser;
    RegHandle handle = kNoKey;
    const Status opened = registry.OpenKey(root, vazezoze::kLauncherKey, regaccess::kRead, &handle);
    // A missing key is a normal state: the view keeps its defaults, kMissing and kSuccess.
    if (opened == kFileNotFound || opened == kPathNotFound) {
        return view;
    }
    if (opened != kSuccess) {
        view.state = PartView::State::kUnreadable;
        view.error = opened;
        return view;
    }
    RegKey launcher(registry, handle);
    std::vector<std::u16string> names;
    view.state = vazezoze::EnumSubkeyNames(registry, launcher.Get(), names)
                     ? PartView::State::kRead
                     : PartView::State::kUnreadable;
    // Names delivered before a failed listing are read as well, so a kUnreadable part can still
    // hold subkeys.
    for (const std::u16string& name : names) {
        if (vazezoze::IsReservedSubkeyName(name)) {
            continue;
        }
        RawSubkey subkey;
        subkey.key = name;
        RegKey key = OpenRegKey(registry, launcher.Get(), name, regaccess::kRead);
        subkey.opened = static_cast<bool>(key);
        if (key) {
            subkey.name = ReadText(registry, key.Get(), vazezoze::kValueName);
            subkey.prog = ReadText(registry, key.Get(), vazezoze::kValueProg);
            subkey.files = ReadText(registry, key.Get(), vazezoze::kValueFiles);
            subkey.devs = ReadText(registry, key.Get(), vazezoze::kValueDevs);
        }
        // A subkey that would not open is kept without texts, so that it can still be reported.
        view.subkeys.push_back(std::move(subkey));
    }
    return view;
}

bool Usable(const std::optional<std::u16string>& text) {
    return text && !text->empty() && *text != vazezoze::kPlaceholder;
}

}  // namespace

bool RawSubkey::GivesEntry() const {
    return opened && Usable(name) && Usable(prog);
}

// The result points into this object's own list and is valid only while that list stays unchanged.
const RawSubkey* RegistryParts::Find(Part part, std::u16string_view key) const {
    const PartView& view = part == Part::kMachine ? machine : user;
    for (const RawSubkey& subkey : view.subkeys) {
        if (subkey.key == key) {
            return &subkey;
        }
    }
    return nullptr;
}

RegistryParts ReadRegistryParts(IRegistry& registry) {
    RegistryParts parts;
    parts.machine = ReadPart(registry, Part::kMachine);
    parts.user = ReadPart(registry, Part::kUser);
    return parts;
}

Origin OriginOf(const RegistryParts& parts, std::u16string_view key) {
    const RawSubkey* machine = parts.Find(Part::kMachine, key);
    const RawSubkey* user = parts.Find(Part::kUser, key);
    const bool fromMachine = machine != nullptr && machine->GivesEntry();
    const bool fromUser = user != nullptr && user->GivesEntry();
    if (fromMachine && fromUser) {
        return Origin::kUserOverMachine;
    }
    // A user subkey without a usable "Name" or "Prog" does not hide the machine's entry. A key
    // that gives an entry in neither part also ends at kMachine, so the answer means something
    // only for loaded entries.
    return fromUser ? Origin::kUser : Origin::kMachine;
}

}  // namespace check
