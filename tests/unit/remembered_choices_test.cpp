// The user's remembered choices: which entry a set of claimants goes to, and how the store reads
// what it finds in the registry.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/RememberedChoices.h"
#include "config/VazezozeData.h"
#include "platform/fake/registry_fake.h"
#include "support/launcher_entry.h"

using namespace platform;

namespace {

// The elements of a list as stored: "<1>*.abc;<0>*.raw".
std::vector<std::u16string> Elements(std::u16string_view text) {
    // Each round takes the text up to the next semicolon and cuts it off together with the
    // separator. So "<1>*.abc;<0>*.raw" gives two elements, an empty text gives an empty list
    // rather than one empty element, and a semicolon at the very end adds nothing.
    std::vector<std::u16string> elements;
    while (!text.empty()) {
        // Without a further semicolon find answers npos, which min turns into the length of the
        // rest, so the last element is taken whole.
        const std::size_t end = std::min(text.find(u';'), text.size());
        elements.emplace_back(text.substr(0, end));
        // remove_prefix must not go beyond the end of the view. After the last element end already
        // equals the size, and end + 1 would be one too far.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return elements;
}

// The defaults make an entry that claims media through *.abc and no device. The number before a
// pattern or a device key is its switch: <1> claims, <0> is listed but does not claim.
CVazezozeDataItem Entry(std::u16string key, bool active = true,
                        std::u16string_view files = u"<1>*.abc", std::u16string_view devs = u"") {
    CVazezozeDataItem entry;
    entry.key = std::move(key);
    // Built from entry.key because the parameter key has been moved from just above.
    entry.name = u"Name of " + entry.key;
    entry.prog = u"C:\\" + entry.key + u".exe";
    entry.active = active;
    entry.files = Elements(files);
    entry.devs = Elements(devs);
    return entry;
}

CVazezozeDataArray Array(const std::vector<CVazezozeDataItem>& items) {
    CVazezozeDataArray array;
    for (const CVazezozeDataItem& item : items) {
        array.AddCopy(item);
    }
    return array;
}

// Candidates of the entries with these keys, as a match makes them.
CVazezozeDataArray Claimants(const CVazezozeDataArray& entries,
                             const std::vector<std::u16string>& keys) {
    // The outer loop runs over the keys, so the candidates stand in the order the test names them,
    // not in that of the configuration: {B, A} gives B index 0 and A index 1. The index in a
    // verdict refers to this order. A key without an entry adds no candidate.
    CVazezozeDataArray candidates;
    for (const std::u16string& key : keys) {
        for (int i = 0; i < entries.GetCount(); ++i) {
            if (entries.GetAt(i).key == key) {
                CVazezozeDataItem candidate;
                candidate.CopyFrom(entries.GetAt(i), true);
                // The name of the file found stands here instead of the patterns, so a candidate's
                // files differ from those of its entry in the configuration.
                candidate.files = {u"data.abc"};
                candidates.AddCopy(candidate);
            }
        }
    }
    return candidates;
}

RememberedChoice Choice(std::u16string id, std::u16string subject,
                        std::vector<std::u16string> entries, std::u16string start) {
    return {std::move(id), std::move(subject), std::move(entries), std::move(start)};
}

}  // namespace

// DecideByChoices is asked directly, without a store. A choice decides when its subject fits and
// its entries are exactly the claiming set. It is stale when an entry it needs is gone, switched
// off or no longer claims that subject. The two answers are independent: a row may start one
// candidate and report another choice as stale.
TEST(RememberedChoiceDecision, OnlyExactlyTheRememberedSetOfSwitchedOnClaimantsDecides) {
    struct Case {
        const char* what;
        std::vector<CVazezozeDataItem> entries;  // the configuration
        std::vector<std::u16string> claiming;    // the keys of the candidates, in their order
        std::u16string subject;
        std::vector<RememberedChoice> choices;
        // The key rather than the index, so that a row can be read without counting through its
        // candidates.
        std::optional<std::u16string> started;  // the key of the candidate started at once
        std::vector<std::u16string> stale;
    };
    const std::vector<CVazezozeDataItem> abc = {Entry(u"A"), Entry(u"B"), Entry(u"C")};
    // D and E have no file patterns, so a choice of theirs for media is stale at once. Key 298 is
    // claimed by D and E; key 200 is claimed by F alone, because E has it switched off.
    const std::vector<CVazezozeDataItem> devices = {Entry(u"D", true, u"", u"<1>298"),
                                                    Entry(u"E", true, u"", u"<0>200;<1>298"),
                                                    Entry(u"F", true, u"<1>*.abc", u"<1>200")};
    // A set that merely differs does not make a choice stale. With {A, B} remembered and A, B and
    // C claiming, nothing starts and the choice stays, because A and B still claim media. With B
    // removed from the configuration {A, B} is stale, even though A, the entry to start, is still
    // there.
    const std::vector<Case> cases = {
        {"the same set",
         abc,
         {u"A", u"B"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B"}, u"B")},
         u"B",
         {}},
        {"the same set in another order and letter case",
         abc,
         {u"B", u"A"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"a", u"b"}, u"a")},
         u"A",
         {}},
        {"a superset of the remembered set",
         abc,
         {u"A", u"B", u"C"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B"}, u"A")},
         std::nullopt,
         {}},
        {"a subset of the remembered set",
         abc,
         {u"A", u"B"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B", u"C"}, u"A")},
         std::nullopt,
         {}},
        {"the entry to start switched off: the choice is stale",
         {Entry(u"A", false), Entry(u"B"), Entry(u"C")},
         {u"B", u"C"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B", u"C"}, u"A")},
         std::nullopt,
         {u"1"}},
        {"the entry to start removed: the choice is stale",
         {Entry(u"B"), Entry(u"C")},
         {u"B", u"C"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B", u"C"}, u"A")},
         std::nullopt,
         {u"1"}},
        {"another entry of the set removed: the set can never claim again",
         {Entry(u"A"), Entry(u"C")},
         {u"A", u"C"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B"}, u"A"), Choice(u"2", u"Medium", {u"A", u"C"}, u"C")},
         u"C",
         {u"1"}},
        {"the entry to start claims no medium any more",
         {Entry(u"A", true, u"<0>*.abc"), Entry(u"B"), Entry(u"C")},
         {u"B", u"C"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A", u"B"}, u"A")},
         std::nullopt,
         {u"1"}},
        {"a device by its key",
         devices,
         {u"D", u"E"},
         u"Device 298",
         {Choice(u"1", u"Medium", {u"D", u"E"}, u"D"),
          Choice(u"2", u"Device 298", {u"D", u"E"}, u"E")},
         u"E",
         {u"1"}},  // D and E claim no medium at all
        {"another device key does not decide",
         devices,
         {u"E", u"F"},
         u"Device 200",
         {Choice(u"1", u"Device 298", {u"E", u"F"}, u"E")},
         std::nullopt,
         {}},
        {"the entry to start switched its device key off",
         {Entry(u"D", true, u"", u"<1>298"), Entry(u"E", true, u"", u"<0>298")},
         {u"D"},
         u"Device 298",
         {Choice(u"1", u"Device 298", {u"D", u"E"}, u"E")},
         std::nullopt,
         {u"1"}},
        {"one claimant is never decided by a choice",
         abc,
         {u"A"},
         u"Medium",
         {Choice(u"1", u"Medium", {u"A"}, u"A")},
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        const CVazezozeDataArray entries = Array(c.entries);
        const CVazezozeDataArray candidates = Claimants(entries, c.claiming);
        const ChoiceVerdict verdict = DecideByChoices(c.choices, c.subject, candidates, entries);
        std::optional<std::u16string> started;
        // Asks whether there is a candidate, not what its index is: index 0 is a valid answer.
        if (verdict.candidate) {
            started = candidates.GetAt(*verdict.candidate).key;
        }
        EXPECT_EQ(started, c.started) << c.what;
        EXPECT_EQ(verdict.stale, c.stale) << c.what;
    }
}

// Registry, store and three entries for the tests of the store. A choice gets in through the store
// itself or, with PutChoice, straight through the registry, which lets a test pick the id and
// leave values out or spoil them.
class RememberedChoicesStore : public ::testing::Test {
protected:
    std::u16string ChoicePath(std::u16string_view id) {
        return std::u16string(choices::kSectionPath) + u"\\" + std::u16string(id);
    }
    // Builds the bytes of a multi-string value: UTF-16 with the low byte first, a zero unit after
    // each text and one more after the list. {A, B} becomes 41 00 00 00 42 00 00 00 00 00, ten
    // bytes; an empty list becomes just the two closing zero bytes.
    void PutMulti(std::u16string_view id, std::u16string_view name,
                  const std::vector<std::u16string>& texts) {
        std::vector<std::uint8_t> bytes;
        for (const std::u16string& text : texts) {
            for (char16_t c : text) {
                bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            bytes.insert(bytes.end(), {0, 0});
        }
        bytes.insert(bytes.end(), {0, 0});
        registry.PutValue(kCurrentUser, ChoicePath(id), name, regtype::kMultiSz, bytes);
    }
    // A choice as the agent writes it.
    void PutChoice(std::u16string_view id, std::u16string_view subject,
                   const std::vector<std::u16string>& entries, std::u16string_view start) {
        registry.PutString(kCurrentUser, ChoicePath(id), u"Subject", subject);
        PutMulti(id, u"Entries", entries);
        registry.PutString(kCurrentUser, ChoicePath(id), u"Start", start);
    }

    // Must stay before the store, which is built on it: members are initialised in the order of
    // their declaration.
    FakeRegistry registry;
    CRememberedChoices store{registry};
    // Each claims media and the devices of key 298.
    CVazezozeDataArray entries =
        Array({Entry(u"A", true, u"<1>*.abc", u"<1>298"), Entry(u"B", true, u"<1>*.abc", u"<1>298"),
               Entry(u"C", true, u"<1>*.abc", u"<1>298")});
};

TEST_F(RememberedChoicesStore, ARememberedChoiceReadsBackDecidesAndIsReplacedForTheSameSet) {
    EXPECT_FALSE(store.Any());
    EXPECT_TRUE(store.Read().empty());
    const CVazezozeDataArray ab = Claimants(entries, {u"A", u"B"});
    // An empty device key stands for a medium and reads back as the subject Medium; with a key
    // such as 298 the choice belongs to that device.
    ASSERT_TRUE(store.Remember(u"", ab, u"B"));
    EXPECT_TRUE(store.Any());
    ChoiceStore read = store.Read();
    ASSERT_EQ(read.choices.size(), 1u);
    EXPECT_TRUE(read.damaged.empty());
    EXPECT_EQ(read.choices[0].id, u"1");
    EXPECT_EQ(read.choices[0].subject, u"Medium");
    EXPECT_EQ(read.choices[0].entries, (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(read.choices[0].start, u"B");
    // B was chosen and is the second of the candidates A and B, hence index 1.
    EXPECT_EQ(store.Decide(u"", ab, entries).candidate, 1);
    EXPECT_EQ(store.Decide(u"298", ab, entries).candidate, std::nullopt) << "a device's set";

    // The same set again, the other entry: one choice, in its place.
    ASSERT_TRUE(store.Remember(u"", Claimants(entries, {u"B", u"A"}), u"A"));
    // Another set, and the same set for a device: choices of their own.
    ASSERT_TRUE(store.Remember(u"", Claimants(entries, {u"A", u"B", u"C"}), u"C"));
    ASSERT_TRUE(store.Remember(u"298", ab, u"B"));
    read = store.Read();
    // {A, B} for media was replaced, not added; {A, B, C} for media and {A, B} for device 298 make
    // up the three.
    ASSERT_EQ(read.choices.size(), 3u);
    EXPECT_EQ(read.choices[0].start, u"A");
    // The choice for media now starts A, index 0, while the device's choice for the same two
    // entries still starts B, index 1.
    EXPECT_EQ(store.Decide(u"", ab, entries).candidate, 0);
    EXPECT_EQ(store.Decide(u"298", ab, entries).candidate, 1);

    EXPECT_TRUE(store.ForgetAll());
    EXPECT_FALSE(store.Any());
    EXPECT_EQ(store.Decide(u"", ab, entries).candidate, std::nullopt);
}

TEST_F(RememberedChoicesStore, NothingIsRememberedForOneCandidateOrAnEntryOutsideTheSet) {
    EXPECT_FALSE(store.Remember(u"", Claimants(entries, {u"A"}), u"A"));
    EXPECT_FALSE(store.Remember(u"", Claimants(entries, {u"A", u"B"}), u"C"));
    EXPECT_FALSE(store.Any());
    // The refusal comes before the section is created, so a rejected choice leaves no empty key
    // behind.
    EXPECT_FALSE(registry.HasKey(kCurrentUser, choices::kSectionPath))
        << "nothing was created for them";
}

TEST_F(RememberedChoicesStore, AStaleChoiceIsDroppedWhenItsEventComesAndTheOthersStay) {
    PutChoice(u"1", u"Medium", {u"A", u"B"}, u"A");
    PutChoice(u"2", u"Medium", {u"B", u"C"}, u"B");
    // Changes the configuration after the choices were written, as a user would between two
    // events.
    entries.GetAt(0).active = false;  // A switched off
    // Deciding for B and C answers from choice 2, whose start B is index 0, and in the same call
    // deletes choice 1 from the registry, since its entry to start is now off.
    EXPECT_EQ(store.Decide(u"", Claimants(entries, {u"B", u"C"}), entries).candidate, 0);
    const ChoiceStore read = store.Read();
    ASSERT_EQ(read.choices.size(), 1u);
    EXPECT_EQ(read.choices[0].id, u"2");
    EXPECT_FALSE(registry.HasKey(kCurrentUser, ChoicePath(u"1")));
}

// Whatever stands in the store, a choice that cannot be read whole decides nothing, is named
// with its reason, and stays until the user forgets every choice.
TEST_F(RememberedChoicesStore, DamagedChoicesAreIgnoredNamedAndKeptBesideTheGoodOnes) {
    struct Case {
        const char* what;
        std::function<void()> put;  // writes choice "9"
    };
    const std::vector<std::u16string> ab = {u"A", u"B"};
    const std::vector<Case> cases = {
        {"an empty subkey", [&] { registry.PutKey(kCurrentUser, ChoicePath(u"9")); }},
        {"no subject",
         [&] {
             PutMulti(u"9", u"Entries", ab);
             registry.PutString(kCurrentUser, ChoicePath(u"9"), u"Start", u"A");
         }},
        {"a subject of another type",
         [&] {
             // Writes a whole choice first and then spoils one value, so that this value is the
             // single reason for the rejection.
             PutChoice(u"9", u"Medium", ab, u"A");
             registry.PutDword(kCurrentUser, ChoicePath(u"9"), u"Subject", 1);
         }},
        {"a subject of another form", [&] { PutChoice(u"9", u"Floppy", ab, u"A"); }},
        {"a device without a key", [&] { PutChoice(u"9", u"Device ", ab, u"A"); }},
        {"entries as one text",
         [&] {
             PutChoice(u"9", u"Medium", ab, u"A");
             registry.PutString(kCurrentUser, ChoicePath(u"9"), u"Entries", u"A B");
         }},
        {"one entry", [&] { PutChoice(u"9", u"Medium", {u"A"}, u"A"); }},
        {"no entry at all", [&] { PutChoice(u"9", u"Medium", {}, u"A"); }},
        {"no entry to start",
         [&] {
             registry.PutString(kCurrentUser, ChoicePath(u"9"), u"Subject", u"Medium");
             PutMulti(u"9", u"Entries", ab);
         }},
        {"an entry to start outside the set", [&] { PutChoice(u"9", u"Medium", ab, u"C"); }},
        {"an entry to start as bytes",
         [&] {
             // The bytes would read as the text A with its terminator; what makes the value
             // unusable is its type.
             PutChoice(u"9", u"Medium", ab, u"A");
             registry.PutValue(kCurrentUser, ChoicePath(u"9"), u"Start", regtype::kBinary,
                               {'A', 0, 0, 0});
         }},
        {"entries of an odd length",
         [&] {
             // Three bytes do not divide into two-byte units, so the list cannot be read whole.
             PutChoice(u"9", u"Medium", ab, u"A");
             registry.PutValue(kCurrentUser, ChoicePath(u"9"), u"Entries", regtype::kMultiSz,
                               {'A', 0, 0});
         }},
    };
    // The registry belongs to the fixture and lives through all rounds, so each round writes both
    // choices anew and has to clear the store at its end.
    for (const Case& c : cases) {
        PutChoice(u"1", u"Medium", {u"B", u"C"}, u"C");
        c.put();
        const ChoiceStore read = store.Read();
        ASSERT_EQ(read.choices.size(), 1u) << c.what;
        EXPECT_EQ(read.choices[0].id, u"1") << c.what;
        ASSERT_EQ(read.damaged.size(), 1u) << c.what;
        EXPECT_EQ(read.damaged[0].id, u"9") << c.what;
        EXPECT_FALSE(read.damaged[0].reason.empty()) << c.what;
        EXPECT_TRUE(store.Any()) << c.what;

        // Not one of the sets decides through it, and it is not dropped as stale.
        EXPECT_EQ(store.Decide(u"", Claimants(entries, ab), entries).candidate, std::nullopt)
            << c.what;
        // Choice 1 still works beside the damaged one: it starts C, which is index 1 of B and C.
        EXPECT_EQ(store.Decide(u"", Claimants(entries, {u"B", u"C"}), entries).candidate, 1)
            << c.what;
        // A new choice takes a subkey of its own and leaves the damaged one as it is.
        ASSERT_TRUE(store.Remember(u"", Claimants(entries, ab), u"B")) << c.what;
        EXPECT_EQ(store.Read().damaged.size(), 1u) << c.what;
        // Choice 1 and the new one; the damaged choice 9 names the same set but was neither
        // repaired nor replaced.
        EXPECT_EQ(store.Read().choices.size(), 2u) << c.what;

        // Forgetting removes the damaged choice too, which Read cannot offer as a choice but still
        // lists.
        EXPECT_TRUE(store.ForgetAll()) << c.what;
        EXPECT_TRUE(store.Read().empty()) << c.what;
    }
}

TEST_F(RememberedChoicesStore, AStoreThatCannotBeWrittenRemembersNothingAndDecidesAsBefore) {
    PutChoice(u"1", u"Medium", {u"A", u"B"}, u"A");
    // Takes away writing, creating and deleting below the section but leaves reading, so choice 1
    // can still be found.
    registry.DenyAccess(kCurrentUser, choices::kSectionPath,
                        regaccess::kSetValue | regaccess::kCreateSubKey | regaccess::kDelete);
    EXPECT_FALSE(store.Remember(u"", Claimants(entries, {u"B", u"C"}), u"B"));
    // A is index 0. The failed attempt to remember {B, C} has neither changed nor removed the
    // choice for {A, B}.
    EXPECT_EQ(store.Decide(u"", Claimants(entries, {u"A", u"B"}), entries).candidate, 0);
    EXPECT_EQ(store.Read().choices.size(), 1u);
}
