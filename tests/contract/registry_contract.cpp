/*
 * Checks how keys, values, enumeration, access rights and deletion behave on the IRegistry that
 * the test parameter's backend makes. SetUp gives each test a fresh key named after it below a
 * common parent, and the tests work through the handle in scratch or reopen the same key by
 * scratchPath when they need other rights. TearDown closes that handle and removes the tree.
 * Status codes are compared exactly, since callers tell the outcomes apart by them. Sizes and
 * lengths are passed in as capacity and come back as the amount used or needed, so they are set
 * again before a buffer is reused.
 */
#include "contract/registry_contract.h"

#include <algorithm>
#include <vector>

#include "support/text.h"

using namespace platform;

namespace {

constexpr std::u16string_view kScratchParent = u"Software\\FlinkwerkContractTest";

// Takes int so that literals such as 0xFF and 'a' can be mixed without narrowing errors; each
// value is cut to its low eight bits. Texts are spelled as UTF-16 little endian, so 'a', 0 is one
// character.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace

void RegistryContract::SetUp() {
    registry = GetParam().make();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    // Widening char by char is enough because test names are plain ASCII.
    scratchPath = std::u16string(kScratchParent) + u"\\" + std::u16string(name.begin(), name.end());
    // A parameterized test's name has the form Test/Parameter; with the slash replaced, it forms
    // one plain key name.
    for (char16_t& c : scratchPath) {
        if (c == u'/') {
            c = u'_';
        }
    }
    RegKey parent = CreateRegKey(*registry, kCurrentUser, kScratchParent, regaccess::kAllAccess);
    ASSERT_TRUE(parent);
    // Clears what an interrupted run may have left. Creating an existing key merely opens it with
    // its old values, so leftovers would leak into the test. The substr drops the parent's path
    // and the backslash, leaving the test's own key name.
    DeleteTree(parent.Get(), scratchPath.substr(kScratchParent.size() + 1));
    scratch = CreateRegKey(*registry, kCurrentUser, scratchPath, regaccess::kAllAccess);
    ASSERT_TRUE(scratch);
}

// Runs even when an assertion in SetUp failed, so neither the registry nor the parent key is taken
// for granted. The scratch handle is closed first, because a key deleted while a handle is open
// lingers until that handle closes.
void RegistryContract::TearDown() {
    scratch.Reset();
    if (!registry) {
        return;
    }
    // The parent is removed last and its result ignored: DeleteKey refuses a key that still has
    // subkeys, which is what keeps the keys of other tests alive.
    RegKey parent = OpenRegKey(*registry, kCurrentUser, kScratchParent, regaccess::kAllAccess);
    if (parent) {
        DeleteTree(parent.Get(), scratchPath.substr(kScratchParent.size() + 1));
        parent.Reset();
        registry->DeleteKey(kCurrentUser, kScratchParent);  // stays while other tests use it
    }
}

// Appends to names and fails the test on any status other than success or the end of the list. The
// assertion leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE. Names
// may have up to 63 characters, as the buffer also holds the terminator.
void RegistryContract::EnumerateScratch(std::vector<std::u16string>& names) {
    for (std::uint32_t i = 0;; ++i) {
        char16_t name[64];
        // Set anew in each round, because EnumKey replaces the capacity with the length of the
        // name it found.
        std::uint32_t length = 64;
        Status s = registry->EnumKey(scratch.Get(), i, name, &length);
        if (s == kNoMoreItems) {
            break;
        }
        ASSERT_EQ(s, kSuccess);
        names.emplace_back(name, length);
    }
}

// Works depth first, since DeleteKey does not remove a key with subkeys. A key that cannot be
// opened, for instance because it does not exist, is skipped quietly, so callers need not check
// for it.
void RegistryContract::DeleteTree(RegHandle parent, const std::u16string& name) {
    {
        // The inner scope closes this handle before the key itself is deleted below.
        RegKey key = OpenRegKey(*registry, parent, name, regaccess::kAllAccess);
        if (!key) {
            return;
        }
        while (true) {
            // Room for 255 characters and the terminator, the longest key name the registry allows
            // and one that a test here creates.
            char16_t child[256];
            std::uint32_t length = 256;
            // The index stays 0 because deleting a child moves the next one into its place;
            // counting up would skip every second child.
            if (registry->EnumKey(key.Get(), 0, child, &length) != kSuccess) {
                break;
            }
            DeleteTree(key.Get(), std::u16string(child, length));
        }
    }
    registry->DeleteKey(parent, name);
}

TEST_P(RegistryContract, MissingKeysAndValuesAreFileNotFound) {
    RegHandle key = 0x1234;
    EXPECT_EQ(registry->OpenKey(scratch.Get(), u"absent", regaccess::kRead, &key), kFileNotFound);
    std::uint32_t size = 0;
    EXPECT_EQ(registry->QueryValue(scratch.Get(), u"absent", nullptr, nullptr, &size),
              kFileNotFound);
    EXPECT_EQ(registry->DeleteValue(scratch.Get(), u"absent"), kFileNotFound);
    EXPECT_EQ(registry->DeleteKey(scratch.Get(), u"absent"), kFileNotFound);
}

TEST_P(RegistryContract, CreateMakesIntermediateKeysAndOpenIgnoresCaseAndTrailingBackslash) {
    // One call has to create all three levels. The second open differs in case and ends in a
    // backslash; the third goes in from the root and so shows that scratchPath and the scratch
    // handle mean the same key.
    RegKey deep = CreateRegKey(*registry, scratch.Get(), u"A\\B\\C", regaccess::kAllAccess);
    ASSERT_TRUE(deep);
    RegKey again = OpenRegKey(*registry, scratch.Get(), u"a\\b\\", regaccess::kRead);
    EXPECT_TRUE(again);
    RegKey full = OpenRegKey(*registry, kCurrentUser, scratchPath + u"\\A\\B\\C", regaccess::kRead);
    EXPECT_TRUE(full);
}

TEST_P(RegistryContract, ValuesComeBackAsStoredWithTheirTypeAndSize) {
    // The bytes are stored as given, whatever the type promises: "unterminated" lacks its final
    // zero, "odd" ends in half a character, and "short dword" has one byte instead of four.
    struct Case {
        const char16_t* name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {u"sz", regtype::kSz, Bytes({'a', 0, 'b', 0, 0, 0})},
        {u"unterminated", regtype::kSz, Bytes({'a', 0, 'b', 0})},
        {u"odd", regtype::kSz, Bytes({'a', 0, 'b'})},
        {u"empty", regtype::kSz, {}},
        {u"dword", regtype::kDword, Bytes({1, 2, 3, 4})},
        {u"short dword", regtype::kDword, Bytes({9})},
        {u"binary", regtype::kBinary, Bytes({0, 255, 7, 1, 2, 3, 4, 5, 6})},
        {u"", regtype::kSz, Bytes({'d', 0, 0, 0})},  // the key's default value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // The system counts a zero character that follows an unterminated text in the caller's
        // memory as part of it; a non-zero sentinel there keeps the stored size exact.
        std::vector<std::uint8_t> source = c.data;
        source.insert(source.end(), {0xEE, 0xEE});
        ASSERT_EQ(registry->SetValue(scratch.Get(), c.name, c.type, source.data(),
                                     static_cast<std::uint32_t>(c.data.size())),
                  kSuccess);
        // Start values that match no case, so an output left unwritten fails the comparison.
        std::uint32_t type = 0xDEADBEEF;
        std::uint32_t size = 0xDEADBEEF;
        ASSERT_EQ(registry->QueryValue(scratch.Get(), c.name, &type, nullptr, &size), kSuccess);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.data.size());

        // Eight spare bytes of 0xCC make a write beyond the stored data visible. For "dword" the
        // buffer has 12 bytes, the size must come back as 4, and buffer[4] must still be 0xCC.
        std::vector<std::uint8_t> buffer(c.data.size() + 8, 0xCC);
        size = static_cast<std::uint32_t>(buffer.size());
        ASSERT_EQ(registry->QueryValue(scratch.Get(), c.name, &type, buffer.data(), &size),
                  kSuccess);
        EXPECT_EQ(size, c.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size), c.data);
        if (c.type != regtype::kSz) {
            // Texts may get a terminator appended in a larger buffer; nothing else is touched.
            EXPECT_EQ(buffer[size], 0xCC) << "nothing written past the stored bytes";
        }
    }
}

// The text takes 8 bytes and the buffer has 4. The call fails, yet size becomes 8 and the type is
// filled in, so a caller can allocate and ask again. What the small buffer then contains is left
// open.
TEST_P(RegistryContract, SmallBufferGivesMoreDataAndTheNeededSize) {
    auto data = Bytes({'a', 0, 'b', 0, 'c', 0, 0, 0});
    ASSERT_EQ(registry->SetValue(scratch.Get(), u"v", regtype::kSz, data.data(), 8), kSuccess);
    std::uint8_t small[4];
    std::uint32_t size = sizeof small;
    std::uint32_t type = 0;
    EXPECT_EQ(registry->QueryValue(scratch.Get(), u"v", &type, small, &size), kMoreData);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, regtype::kSz);
}

TEST_P(RegistryContract, ValueNamesIgnoreCaseAndDeleteRemovesThem) {
    auto data = Bytes({5, 0, 0, 0});
    ASSERT_EQ(registry->SetValue(scratch.Get(), u"Activ", regtype::kDword, data.data(), 4),
              kSuccess);
    std::uint32_t size = 0;
    EXPECT_EQ(registry->QueryValue(scratch.Get(), u"ACTIV", nullptr, nullptr, &size), kSuccess);
    EXPECT_EQ(registry->DeleteValue(scratch.Get(), u"activ"), kSuccess);
    EXPECT_EQ(registry->QueryValue(scratch.Get(), u"Activ", nullptr, nullptr, &size),
              kFileNotFound);
}

TEST_P(RegistryContract, EnumeratesSubkeysSortedWithoutRegardToCase) {
    // The temporary RegKey goes at the end of each assertion, but the key stays. Plain code order
    // would give Alpha, DELTA, beta, gamma, so the expected list tells the two orders apart.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"DELTA"}) {
        ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), name, regaccess::kAllAccess));
    }
    std::vector<std::u16string> names;
    ASSERT_NO_FATAL_FAILURE(EnumerateScratch(names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Alpha", u"beta", u"DELTA", u"gamma"}));
}

// Length counts the terminator on the way in but not on the way out: a name of 10 characters needs
// a capacity of 11 and is reported as 10.
TEST_P(RegistryContract, EnumerationOfANameLongerThanTheBufferIsMoreData) {
    ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), u"abcdefghij", regaccess::kAllAccess));
    char16_t name[10];
    std::uint32_t length = 10;  // one short: the terminator does not fit
    EXPECT_EQ(registry->EnumKey(scratch.Get(), 0, name, &length), kMoreData);
    std::uint32_t enough = 11;
    char16_t fits[11];
    EXPECT_EQ(registry->EnumKey(scratch.Get(), 0, fits, &enough), kSuccess);
    EXPECT_EQ(enough, 10u);
}

TEST_P(RegistryContract, DeleteKeyIsNotRecursive) {
    ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), u"parent\\child", regaccess::kAllAccess));
    // The refusal must leave the tree untouched, hence the open of the child right after it.
    // Deleting then works from the bottom up, by a path of several levels and in another case.
    EXPECT_EQ(registry->DeleteKey(scratch.Get(), u"parent"), kAccessDenied);
    EXPECT_TRUE(OpenRegKey(*registry, scratch.Get(), u"parent\\child", regaccess::kRead));
    EXPECT_EQ(registry->DeleteKey(scratch.Get(), u"parent\\child"), kSuccess);
    EXPECT_EQ(registry->DeleteKey(scratch.Get(), u"PARENT"), kSuccess);
    EXPECT_FALSE(OpenRegKey(*registry, scratch.Get(), u"parent", regaccess::kRead));
}

TEST_P(RegistryContract, AccessRightsOfTheHandleAreEnforced) {
    // The scratch handle has full access to the same key, so a refusal here comes from the rights
    // asked for when opening and not from the key's own permissions.
    RegKey readOnly = OpenRegKey(*registry, kCurrentUser, scratchPath, regaccess::kQueryValue);
    ASSERT_TRUE(readOnly);
    auto data = Bytes({1, 0, 0, 0});
    EXPECT_EQ(registry->SetValue(readOnly.Get(), u"v", regtype::kDword, data.data(), 4),
              kAccessDenied);
    RegKey writeOnly = OpenRegKey(*registry, kCurrentUser, scratchPath, regaccess::kSetValue);
    ASSERT_TRUE(writeOnly);
    EXPECT_EQ(registry->SetValue(writeOnly.Get(), u"v", regtype::kDword, data.data(), 4), kSuccess);
    std::uint32_t size = 0;
    // The value exists by now, written just above, so the status cannot be a missing value. Asking
    // for the size alone already needs the right to query.
    EXPECT_EQ(registry->QueryValue(writeOnly.Get(), u"v", nullptr, nullptr, &size), kAccessDenied);
}

// The configuration store reads a text at the size the registry reports, and a number through a
// buffer of four bytes, whatever type the value has.
TEST_P(RegistryContract, ReadsAtTheReportedSizeOrThroughFourBytesGiveTheStoredBytes) {
    // 262144 bytes in a pattern that starts 1, 8, 15 and repeats after 256 steps, so shifted or
    // missing parts are noticed.
    std::vector<std::uint8_t> big(256 * 1024);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    struct Case {
        const char16_t* name;
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {u"sz0", regtype::kSz, {}},
        {u"sz1", regtype::kSz, Bytes({'a'})},
        {u"sz2", regtype::kSz, Bytes({'a', 0})},
        {u"sz3", regtype::kSz, Bytes({'a', 0, 'b'})},
        {u"sz4", regtype::kSz, Bytes({'0', 0, 0, 0})},
        {u"sz6", regtype::kSz, Bytes({'1', 0, '0', 0, 0, 0})},
        {u"expand", regtype::kExpandSz, Bytes({'%', 0, 'x', 0, '%', 0, 0, 0})},
        {u"multi", regtype::kMultiSz, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
        {u"dword", regtype::kDword, Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {u"qword", regtype::kQword, Bytes({0, 0, 0, 0, 0, 0, 0, 0})},
        {u"binary3", regtype::kBinary, Bytes({0xFF, 0xFF, 0xFF})},
        {u"none", regtype::kNone, {}},
        {u"custom", 0x1234, Bytes({1, 2, 3, 4, 5})},
        {u"big", regtype::kBinary, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        std::vector<std::uint8_t> source = c.data;
        source.insert(source.end(), {0xEE, 0xEE});
        ASSERT_EQ(registry->SetValue(scratch.Get(), c.name, c.type, source.data(),
                                     static_cast<std::uint32_t>(c.data.size())),
                  kSuccess);
        const auto stored = static_cast<std::uint32_t>(c.data.size());

        std::uint32_t size = 0xDEADBEEF;
        ASSERT_EQ(registry->QueryValue(scratch.Get(), c.name, nullptr, nullptr, &size), kSuccess);
        ASSERT_EQ(size, stored);
        // An empty vector's data() may be null, which would turn the read into another size query.
        // With a buffer of exactly the stored size there is no room for an appended terminator, so
        // the bytes must match as they are.
        if (size > 0) {
            std::vector<std::uint8_t> exact(size, 0xCC);
            std::uint32_t type = 0xDEADBEEF;
            ASSERT_EQ(registry->QueryValue(scratch.Get(), c.name, &type, exact.data(), &size),
                      kSuccess);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(size, stored);
            EXPECT_TRUE(exact == c.data);
        }

        // The size must be the stored one in either outcome. "sz6" gives kMoreData and 6, "sz4"
        // just fits, and "sz0" succeeds with size 0. For shorter values the bytes after the stored
        // ones are not compared, since a text may get a terminator there.
        std::uint8_t four[4] = {0xCC, 0xCC, 0xCC, 0xCC};
        size = sizeof four;
        Status status = registry->QueryValue(scratch.Get(), c.name, nullptr, four, &size);
        EXPECT_EQ(size, stored);
        if (stored > sizeof four) {
            EXPECT_EQ(status, kMoreData);
        } else {
            EXPECT_EQ(status, kSuccess);
            EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), four));
        }
    }
}

TEST_P(RegistryContract, EnumerationKeepsNamesOfUpTo254CharactersInA255CharacterBuffer) {
    // 254 characters and the terminator fill the 255 of the buffer; one more does not fit. As n
    // sorts before o, the fitting name has index 0 and the other index 1.
    const std::u16string longest(254, u'n');
    const std::u16string tooLong(255, u'o');
    for (const std::u16string& name : {longest, tooLong}) {
        ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), name, regaccess::kAllAccess));
    }
    char16_t buffer[255];
    std::uint32_t length = 255;
    ASSERT_EQ(registry->EnumKey(scratch.Get(), 0, buffer, &length), kSuccess);
    EXPECT_EQ(std::u16string(buffer, length), longest);
    length = 255;
    // A name that does not fit still takes up its index: the list ends at 2, not here, and the key
    // can be opened by its full name.
    EXPECT_EQ(registry->EnumKey(scratch.Get(), 1, buffer, &length), kMoreData);
    length = 255;
    EXPECT_EQ(registry->EnumKey(scratch.Get(), 2, buffer, &length), kNoMoreItems);
    EXPECT_TRUE(OpenRegKey(*registry, scratch.Get(), tooLong, regaccess::kRead));
}

TEST_P(RegistryContract, EnumerationOrderOfUnusualNamesAndItsAccessRight) {
    // Names may hold spaces, dots and any letter; each keeps the spelling it was created with.
    // Where "_" goes is left open: the system compares upper-cased names (after "Z"), Wine
    // lower-cased ones (before "a").
    for (const char16_t* name : {u"settings", u"_x", u"2.0", u"KEYS", u" spaced ", u"a.b",
                                 u"\x00E4rger", u"Zz", u"Sprachen_DLLs", u"-"}) {
        ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), name, regaccess::kAllAccess));
    }
    // Opens the existing "settings" instead of adding a key, so the list below must hold that name
    // once and in its first spelling.
    ASSERT_TRUE(CreateRegKey(*registry, scratch.Get(), u"SETTINGS", regaccess::kAllAccess));
    std::vector<std::u16string> names;
    ASSERT_NO_FATAL_FAILURE(EnumerateScratch(names));
    // Taken out wherever it stands, after checking that it appears exactly once; the other nine
    // are compared in order.
    EXPECT_EQ(std::erase(names, u"_x"), 1u);
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u" spaced ", u"-", u"2.0", u"a.b", u"KEYS", u"settings",
                                           u"Sprachen_DLLs", u"Zz", u"\x00E4rger"}));

    // The right to query values does not include listing subkeys.
    RegKey valuesOnly = OpenRegKey(*registry, kCurrentUser, scratchPath, regaccess::kQueryValue);
    ASSERT_TRUE(valuesOnly);
    char16_t name[64];
    std::uint32_t length = 64;
    EXPECT_EQ(registry->EnumKey(valuesOnly.Get(), 0, name, &length), kAccessDenied);
}

TEST_P(RegistryContract, CreatingAnExistingKeyOpensItWithItsValues) {
    auto data = Bytes({'x', 0, 0, 0});
    {
        // Closed before the key is opened again in another case, so the value has to come from the
        // registry and not from this handle.
        RegKey first = CreateRegKey(*registry, scratch.Get(), u"Entry", regaccess::kWrite);
        ASSERT_TRUE(first);
        ASSERT_EQ(registry->SetValue(first.Get(), u"Name", regtype::kSz, data.data(), 4), kSuccess);
    }
    RegKey again = CreateRegKey(*registry, scratch.Get(), u"ENTRY",
                                regaccess::kRead | regaccess::kSetValue | regaccess::kCreateSubKey);
    ASSERT_TRUE(again);
    std::uint32_t size = 0;
    EXPECT_EQ(registry->QueryValue(again.Get(), u"Name", nullptr, nullptr, &size), kSuccess);
    EXPECT_EQ(size, 4u);
}

TEST_P(RegistryContract, AHandleToADeletedKeyFailsWithKeyDeleted) {
    // Stays open across the delete, which succeeds all the same. From then on the handle reports
    // kKeyDeleted, not kFileNotFound, for reading, writing and listing, while an open by name
    // fails.
    RegKey doomed = CreateRegKey(*registry, scratch.Get(), u"doomed", regaccess::kAllAccess);
    ASSERT_TRUE(doomed);
    ASSERT_EQ(registry->DeleteKey(scratch.Get(), u"doomed"), kSuccess);
    std::uint32_t size = 0;
    EXPECT_EQ(registry->QueryValue(doomed.Get(), u"v", nullptr, nullptr, &size), kKeyDeleted);
    auto data = Bytes({1, 0, 0, 0});
    EXPECT_EQ(registry->SetValue(doomed.Get(), u"v", regtype::kDword, data.data(), 4), kKeyDeleted);
    char16_t name[8];
    std::uint32_t length = 8;
    EXPECT_EQ(registry->EnumKey(doomed.Get(), 0, name, &length), kKeyDeleted);
    EXPECT_FALSE(OpenRegKey(*registry, scratch.Get(), u"doomed", regaccess::kRead));
}
