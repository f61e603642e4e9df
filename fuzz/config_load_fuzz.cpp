// The whole configuration load from a registry that any installer may have filled: values of any
// type and size under the five names (and others), any subkey names in both roots, keys the user
// may not write. The load must keep what it may not complete, and a save and a second load must
// give the same entries.
#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "config/RegistryAccess.h"
#include "config/VazezozeData.h"
#include "fuzz_input.h"
#include "platform/ascii.h"
#include "platform/fake/registry_fake.h"
#include "support/config_invariants.h"

using namespace platform;

namespace {

constexpr std::u16string_view kValueNames[] = {u"Name", u"Prog", u"Activ", u"Files",
                                               u"Devs", u"name", u"ACTIV"};
constexpr std::uint32_t kTypes[] = {regtype::kSz,    regtype::kExpandSz, regtype::kBinary,
                                    regtype::kDword, regtype::kMultiSz,  regtype::kQword,
                                    regtype::kNone};

std::u16string SubkeyName(fuzz::Input& input) {
    const std::uint8_t kind = input.Byte();
    if (kind < 0x10) {
        // Names around the length the enumeration keeps.
        return std::u16string(250 + kind % 8, static_cast<char16_t>(u'a' + kind % 3));
    }
    if (kind == 0x1F) {
        return {};  // the launcher key itself
    }
    if (kind < 0x20) {
        constexpr std::u16string_view kSpecial[] = {u"2.0",           u"KEYS",     u"keys",
                                                    u"Settings",      u"settings", u"Landessprache",
                                                    u"Sprachen_DLLs", u"Entry"};
        return std::u16string(kSpecial[kind % std::size(kSpecial)]);
    }
    std::u16string name = input.Text(12);
    return name.empty() ? u"E" : name;
}

std::vector<std::uint8_t> ValueData(fuzz::Input& input) {
    if (input.Byte() == 0xB1) {
        // A value of up to 256 KiB and a little more.
        std::vector<std::uint8_t> big(input.U16() * 4u + input.Byte() % 4);
        const std::uint8_t fill = input.Byte();
        std::fill(big.begin(), big.end(), fill);
        return big;
    }
    return input.Bytes(64);
}

// Names as the registry compares them (the fake folds Latin-1 letters too).
std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out) {
        if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
            c = static_cast<char16_t>(c - 0x20);
        }
    }
    return out;
}

struct Put {
    RegHandle root;
    std::u16string path;
    std::u16string name;
};

std::u16string Text(const RegValue& value) {
    return vazezoze::RegBytesToText(value.data.data(), value.data.size());
}

// What the load may have done to a value it reads: complete a missing one, replace the
// placeholder by the empty text, replace an unusable "Activ" by 1. Anything else stays.
bool MayHaveChanged(const std::u16string& name, const RegValue& before) {
    if (EqualIgnoringAsciiCase(name, u"Activ")) {
        if (before.data.size() > 4) {
            return true;
        }
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < before.data.size(); ++i) {
            number |= static_cast<std::uint32_t>(before.data[i]) << (8 * i);
        }
        return number == 0xFFFFFFFFu;
    }
    for (std::u16string_view text : {u"Name", u"Prog", u"Files", u"Devs"}) {
        if (EqualIgnoringAsciiCase(name, text)) {
            return Text(before) == u"-";
        }
    }
    return false;
}

std::vector<std::tuple<bool, std::u16string, std::u16string, std::u16string,
                       std::vector<std::u16string>, std::vector<std::u16string>>>
Snapshot(const CVazezozeData& config) {
    std::vector<std::tuple<bool, std::u16string, std::u16string, std::u16string,
                           std::vector<std::u16string>, std::vector<std::u16string>>>
        entries;
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        const CVazezozeDataItem& e = config.entries.GetAt(i);
        entries.emplace_back(e.active, e.key, e.name, e.prog, e.files, e.devs);
    }
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    FakeRegistry registry;
    std::vector<Put> puts;
    const std::u16string launcher(vazezoze::kLauncherKey);

    for (int op = 0; op < 24 && !input.Empty(); ++op) {
        const std::uint8_t kind = input.Byte();
        const RegHandle root = (kind & 0x80) != 0 ? kLocalMachine : kCurrentUser;
        const std::u16string path = launcher + SubkeyName(input);
        switch (kind % 8) {
            case 0:
                registry.PutKey(root, path);
                break;
            case 1: {
                // Many entries at once.
                const int count = 1 + input.Byte() % 16;
                for (int i = 0; i < count; ++i) {
                    const std::u16string number =
                        u"N" + std::u16string(1, u'A' + i % 26) + std::u16string(1, u'a' + i / 26);
                    registry.PutString(root, path + number, u"Name", number);
                    registry.PutString(root, path + number, u"Prog", u"p.exe");
                }
                break;
            }
            case 2:
                // A part the user may only read, as a machine part is.
                registry.DenyAccess(root, path,
                                    (kind & 0x40) != 0
                                        ? regaccess::kSetValue | regaccess::kCreateSubKey
                                        : regaccess::kQueryValue | regaccess::kEnumerateSubKeys);
                break;
            default: {
                const std::uint8_t nameChoice = input.Byte();
                const std::u16string name =
                    nameChoice < 0xF0 ? std::u16string(kValueNames[nameChoice % 7]) : input.Text(8);
                const std::uint8_t typeChoice = input.Byte();
                const std::uint32_t type = typeChoice < 0xF0 ? kTypes[typeChoice % 7] : input.U32();
                registry.PutValue(root, path, name, type, ValueData(input));
                puts.push_back({root, path, name});
                break;
            }
        }
    }
    std::vector<std::optional<RegValue>> before;
    for (const Put& put : puts) {
        before.push_back(registry.GetValue(put.root, put.path, put.name));
    }

    CVazezozeData config(registry);
    config.Load();
    const std::vector<std::string> broken = BrokenLoadInvariants(config);
    for (const std::string& line : broken) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    FUZZ_CHECK(broken.empty());
    for (std::size_t i = 0; i < puts.size(); ++i) {
        const std::optional<RegValue> after =
            registry.GetValue(puts[i].root, puts[i].path, puts[i].name);
        FUZZ_CHECK(after.has_value() == before[i].has_value());
        if (before[i] && !MayHaveChanged(puts[i].name, *before[i])) {
            FUZZ_CHECK(after->type == before[i]->type && after->data == before[i]->data);
        }
    }
    FUZZ_CHECK(registry.OpenHandleCount() == 0);

    // A second load finds what the first one completed and gives the same entries.
    const auto first = Snapshot(config);
    config.Load();
    FUZZ_CHECK(Snapshot(config) == first);

    // What is saved is what the next load gives. Keys are compared exactly, the registry's
    // names without regard to case: where the two roots spell one name differently, a save
    // meets another key than the load did, so that case is left out.
    bool spelledAlike = false;
    for (const std::u16string& machine : registry.SubkeyNames(kLocalMachine, launcher)) {
        for (const std::u16string& user : registry.SubkeyNames(kCurrentUser, launcher)) {
            spelledAlike = spelledAlike || (machine != user && Folded(machine) == Folded(user));
        }
    }
    config.Save();
    config.Load();
    if (!spelledAlike) {
        FUZZ_CHECK(Snapshot(config) == first);
    }
    FUZZ_CHECK(registry.OpenHandleCount() == 0);
    return 0;
}
