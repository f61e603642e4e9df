#include "config/RememberedChoices.h"

#include <algorithm>
#include <cstdint>

#include "config/RegistryAccess.h"
#include "platform/ascii.h"

using namespace platform;

namespace choices {

std::u16string SubjectText(std::u16string_view deviceKey) {
    return deviceKey.empty() ? std::u16string(u"Medium") : u"Device " + std::u16string(deviceKey);
}

}  // namespace choices

namespace {

constexpr std::u16string_view kDevicePrefix = u"Device ";
// No more choices than this are read: a damaged store must not keep the window thread busy.
constexpr std::size_t kMaxChoices = 1000;

// Keys as the registry compares names.
std::vector<std::u16string> Folded(const std::vector<std::u16string>& keys) {
    std::vector<std::u16string> folded;
    folded.reserve(keys.size());
    for (const std::u16string& key : keys) {
        folded.push_back(AsciiUpper(key));
    }
    std::sort(folded.begin(), folded.end());
    return folded;
}

std::vector<std::u16string> CandidateKeys(const CVazezozeDataArray& candidates) {
    std::vector<std::u16string> keys;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        keys.push_back(candidates.GetAt(i).key);
    }
    return keys;
}

const CVazezozeDataItem* FindEntry(const CVazezozeDataArray& entries, std::u16string_view key) {
    for (int i = 0; i < entries.GetCount(); ++i) {
        if (EqualIgnoringAsciiCase(entries.GetAt(i).key, key)) {
            return &entries.GetAt(i);
        }
    }
    return nullptr;
}

// Whether the entry can still claim such a subject at all: a switched-on file specification for
// a medium, a switched-on element holding the device key for a device.
bool StillClaimsSuch(const CVazezozeDataItem& entry, std::u16string_view subject) {
    if (subject.starts_with(kDevicePrefix)) {
        const std::u16string_view key = subject.substr(kDevicePrefix.size());
        for (int i = 0; i < static_cast<int>(entry.devs.size()); ++i) {
            if (entry.devs[i].size() > 3 && entry.IsDevOn(i) &&
                std::u16string_view(entry.devs[i]).substr(3) == key) {
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < static_cast<int>(entry.files.size()); ++i) {
        if (entry.files[i].size() > 3 && entry.IsFileOn(i)) {
            return true;
        }
    }
    return false;
}

bool IsStale(const RememberedChoice& choice, const CVazezozeDataArray& entries) {
    const CVazezozeDataItem* start = FindEntry(entries, choice.start);
    if (start == nullptr || !start->active || !StillClaimsSuch(*start, choice.subject)) {
        return true;
    }
    return std::any_of(
        choice.entries.begin(), choice.entries.end(),
        [&](const std::u16string& key) { return FindEntry(entries, key) == nullptr; });
}

// The raw bytes of a value and its type; false when it cannot be read.
bool ReadRaw(IRegistry& registry, RegHandle key, std::u16string_view name, std::uint32_t& type,
             std::vector<std::uint8_t>& data) {
    std::uint32_t size = 0;
    if (registry.QueryValue(key, name, &type, nullptr, &size) != kSuccess) {
        return false;
    }
    // The value may change between the two queries; ask again while it grows.
    Status status = kMoreData;
    for (int attempt = 0; attempt < 4 && status == kMoreData; ++attempt) {
        data.assign(size, 0);
        size = static_cast<std::uint32_t>(data.size());
        status = registry.QueryValue(key, name, &type, data.data(), &size);
    }
    if (status != kSuccess) {
        return false;
    }
    data.resize(std::min<std::size_t>(size, data.size()));
    return true;
}

// A REG_SZ value's text; none when it is missing or of another type.
std::optional<std::u16string> ReadText(IRegistry& registry, RegHandle key,
                                       std::u16string_view name) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (!ReadRaw(registry, key, name, type, data) || type != regtype::kSz) {
        return std::nullopt;
    }
    std::u16string text = vazezoze::RegBytesToText(data.data(), data.size());
    text.resize(std::min(text.size(), text.find(u'\0')));
    return text;
}

// A REG_MULTI_SZ value's texts (empty ones left out); none when it is missing or of another type.
std::optional<std::vector<std::u16string>> ReadTexts(IRegistry& registry, RegHandle key,
                                                     std::u16string_view name) {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    if (!ReadRaw(registry, key, name, type, data) || type != regtype::kMultiSz) {
        return std::nullopt;
    }
    const std::u16string all = vazezoze::RegBytesToText(data.data(), data.size());
    std::vector<std::u16string> texts;
    std::u16string current;
    for (char16_t c : all) {
        if (c == u'\0') {
            if (!current.empty()) {
                texts.push_back(std::move(current));
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        texts.push_back(std::move(current));
    }
    return texts;
}

std::vector<std::uint8_t> MultiTextBytes(const std::vector<std::u16string>& texts) {
    std::vector<std::uint8_t> bytes;
    auto put = [&](char16_t c) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    };
    for (const std::u16string& text : texts) {
        for (char16_t c : text) {
            put(c);
        }
        put(u'\0');
    }
    put(u'\0');
    return bytes;
}

bool ValidSubject(std::u16string_view subject) {
    return subject == u"Medium" ||
           (subject.size() > kDevicePrefix.size() && subject.starts_with(kDevicePrefix));
}

// One subkey read as a choice, or the reason why it is not one.
std::optional<std::u16string> ReadChoice(IRegistry& registry, RegHandle section,
                                         const std::u16string& id, RememberedChoice& choice) {
    RegKey key = OpenRegKey(registry, section, id, regaccess::kRead);
    if (!key) {
        return u"cannot be opened";
    }
    choice.id = id;
    const auto subject = ReadText(registry, key.Get(), choices::kValueSubject);
    const auto entries = ReadTexts(registry, key.Get(), choices::kValueEntries);
    const auto start = ReadText(registry, key.Get(), choices::kValueStart);
    if (!subject || !ValidSubject(*subject)) {
        return u"\"Subject\" is missing, not a REG_SZ, or neither \"Medium\" nor \"Device <key>\"";
    }
    if (!entries) {
        return u"\"Entries\" is missing or not a REG_MULTI_SZ";
    }
    if (entries->size() < 2) {
        return u"\"Entries\" names fewer than two entries";
    }
    if (!start) {
        return u"\"Start\" is missing or not a REG_SZ";
    }
    if (std::none_of(entries->begin(), entries->end(),
                     [&](const std::u16string& e) { return EqualIgnoringAsciiCase(e, *start); })) {
        return u"\"Start\" is not one of \"Entries\"";
    }
    choice.subject = *subject;
    choice.entries = *entries;
    choice.start = *start;
    return std::nullopt;
}

std::vector<std::u16string> ChoiceIds(IRegistry& registry, RegHandle section) {
    std::vector<std::u16string> ids;
    vazezoze::EnumSubkeyNames(registry, section, ids);
    if (ids.size() > kMaxChoices) {
        ids.resize(kMaxChoices);
    }
    return ids;
}

}  // namespace

ChoiceVerdict DecideByChoices(const std::vector<RememberedChoice>& choices,
                              std::u16string_view subject, const CVazezozeDataArray& candidates,
                              const CVazezozeDataArray& entries) {
    ChoiceVerdict verdict;
    const std::vector<std::u16string> claiming = Folded(CandidateKeys(candidates));
    for (const RememberedChoice& choice : choices) {
        if (IsStale(choice, entries)) {
            verdict.stale.push_back(choice.id);
            continue;
        }
        if (verdict.candidate || choice.subject != subject || claiming.size() < 2 ||
            Folded(choice.entries) != claiming) {
            continue;
        }
        for (int i = 0; i < candidates.GetCount(); ++i) {
            const CVazezozeDataItem& candidate = candidates.GetAt(i);
            const CVazezozeDataItem* entry = FindEntry(entries, candidate.key);
            if (EqualIgnoringAsciiCase(candidate.key, choice.start) && entry != nullptr &&
                entry->active) {
                verdict.candidate = i;
                verdict.decidedBy = choice.id;
                break;
            }
        }
    }
    return verdict;
}

CRememberedChoices::CRememberedChoices(IRegistry& registry) : registry_(registry) {}

ChoiceStore CRememberedChoices::Read() const {
    ChoiceStore store;
    RegKey section = OpenRegKey(registry_, kCurrentUser, choices::kSectionPath, regaccess::kRead);
    if (!section) {
        return store;
    }
    for (const std::u16string& id : ChoiceIds(registry_, section.Get())) {
        RememberedChoice choice;
        if (auto reason = ReadChoice(registry_, section.Get(), id, choice)) {
            store.damaged.push_back({id, std::move(*reason)});
        } else {
            store.choices.push_back(std::move(choice));
        }
    }
    return store;
}

bool CRememberedChoices::Any() const {
    RegKey section = OpenRegKey(registry_, kCurrentUser, choices::kSectionPath, regaccess::kRead);
    return section && !ChoiceIds(registry_, section.Get()).empty();
}

ChoiceVerdict CRememberedChoices::Decide(std::u16string_view deviceKey,
                                         const CVazezozeDataArray& candidates,
                                         const CVazezozeDataArray& entries) {
    ChoiceVerdict verdict =
        DecideByChoices(Read().choices, choices::SubjectText(deviceKey), candidates, entries);
    Drop(verdict.stale);
    return verdict;
}

void CRememberedChoices::Drop(const std::vector<std::u16string>& ids) {
    if (ids.empty()) {
        return;
    }
    RegKey section =
        OpenRegKey(registry_, kCurrentUser, choices::kSectionPath, regaccess::kAllAccess);
    if (!section) {
        return;
    }
    for (const std::u16string& id : ids) {
        registry_.DeleteKey(section.Get(), id);
    }
}

bool CRememberedChoices::Remember(std::u16string_view deviceKey,
                                  const CVazezozeDataArray& candidates, std::u16string_view start) {
    const std::vector<std::u16string> keys = CandidateKeys(candidates);
    if (keys.size() < 2 || std::none_of(keys.begin(), keys.end(), [&](const std::u16string& key) {
            return EqualIgnoringAsciiCase(key, start);
        })) {
        return false;
    }
    const std::u16string subject = choices::SubjectText(deviceKey);
    RegKey section =
        CreateRegKey(registry_, kCurrentUser, choices::kSectionPath, regaccess::kAllAccess);
    if (!section) {
        return false;
    }
    const std::vector<std::u16string> folded = Folded(keys);
    std::u16string id;
    for (const RememberedChoice& choice : Read().choices) {
        if (choice.subject == subject && Folded(choice.entries) == folded) {
            id = choice.id;
            break;
        }
    }
    if (id.empty()) {
        // The smallest number no subkey has, damaged ones included: nothing is overwritten.
        std::vector<std::u16string> taken;
        vazezoze::EnumSubkeyNames(registry_, section.Get(), taken);
        for (std::uint32_t n = 1; id.empty(); ++n) {
            const std::string digits = std::to_string(n);
            std::u16string name(digits.begin(), digits.end());
            if (std::none_of(taken.begin(), taken.end(), [&](const std::u16string& t) {
                    return EqualIgnoringAsciiCase(t, name);
                })) {
                id = std::move(name);
            }
        }
    }
    RegKey key = CreateRegKey(registry_, section.Get(), id, regaccess::kAllAccess);
    if (!key) {
        return false;
    }
    // "Start" last: until it is there, the choice reads as damaged and decides nothing.
    const std::vector<std::uint8_t> subjectBytes = TextToRegBytes(subject);
    const std::vector<std::uint8_t> entryBytes = MultiTextBytes(keys);
    const std::vector<std::uint8_t> startBytes = TextToRegBytes(start);
    return registry_.SetValue(key.Get(), choices::kValueSubject, regtype::kSz, subjectBytes.data(),
                              static_cast<std::uint32_t>(subjectBytes.size())) == kSuccess &&
           registry_.SetValue(key.Get(), choices::kValueEntries, regtype::kMultiSz,
                              entryBytes.data(),
                              static_cast<std::uint32_t>(entryBytes.size())) == kSuccess &&
           registry_.SetValue(key.Get(), choices::kValueStart, regtype::kSz, startBytes.data(),
                              static_cast<std::uint32_t>(startBytes.size())) == kSuccess;
}

bool CRememberedChoices::ForgetAll() {
    RegKey section =
        OpenRegKey(registry_, kCurrentUser, choices::kSectionPath, regaccess::kAllAccess);
    if (!section) {
        return !Any();
    }
    std::vector<std::u16string> ids;
    vazezoze::EnumSubkeyNames(registry_, section.Get(), ids);
    for (const std::u16string& id : ids) {
        registry_.DeleteKey(section.Get(), id);
    }
    return !Any();
}
