// The language catalogue refreshed over settings that an installer or an older version left:
// any "Anzahl", names and file names of any type, size and form, in the catalogue and the
// selection. The refresh must complete what is missing and replace nothing else.
#include <vector>

#include "fuzz_input.h"
#include "fw_identity.h"
#include "lang/LanguageCatalogue.h"
#include "platform/fake/registry_fake.h"
#include "profile/AppProfile.h"

using namespace platform;

namespace {

constexpr char16_t kProfile[] = FW_U16(FW_PROFILE_ROOT);

std::u16string Section(bool selection) {
    return std::u16string(kProfile) + u"\\" +
           (selection ? catalogue::kSelectionSection : catalogue::kCatalogueSection);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    FakeRegistry registry;

    const std::uint8_t countKind = input.Byte();
    if (countKind % 4 != 0) {
        // A damaged count now and then; the refresh then walks its longest road.
        const std::uint32_t count = countKind == 0xF1 ? 0xFFFFFFFFu : input.U32() % 40;
        registry.PutDword(kCurrentUser, Section(false), catalogue::kCount, count);
    }
    constexpr std::u16string_view kNames[] = {catalogue::kName, catalogue::kDll, catalogue::kHelp,
                                              catalogue::kGuid};
    for (int op = 0; op < 24 && !input.Empty(); ++op) {
        const std::uint8_t kind = input.Byte();
        const bool selection = (kind & 0x80) != 0;
        std::u16string name(kNames[kind % 4]);
        if (!selection) {
            name += std::u16string(1, static_cast<char16_t>(u'0' + input.Byte() % 10));
        }
        if ((kind & 0x40) != 0) {
            registry.PutValue(kCurrentUser, Section(selection), name, input.Byte() % 12,
                              input.Bytes(80));
        } else {
            registry.PutString(kCurrentUser, Section(selection), name, input.Text(24));
        }
    }
    if (input.Bool()) {
        registry.DenyAccess(kCurrentUser, Section(input.Bool()), regaccess::kSetValue);
    }

    CAppProfile profile(registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME));
    const std::u16string selectedBefore =
        profile.GetString(catalogue::kSelectionSection, catalogue::kDll);
    const std::uint32_t countBefore =
        profile.GetInt(catalogue::kCatalogueSection, catalogue::kCount, 0);
    BuildLanguageCatalogue(profile);

    const std::uint32_t countAfter =
        profile.GetInt(catalogue::kCatalogueSection, catalogue::kCount, 0);
    // "Anzahl" never shrinks.
    FUZZ_CHECK(countAfter >= countBefore || countBefore == 0);
    const std::u16string selectedAfter =
        profile.GetString(catalogue::kSelectionSection, catalogue::kDll);
    if (!selectedBefore.empty()) {
        // A selection is kept, at most converted from the older one-letter form.
        LanguageCatalogue converter(profile);
        std::u16string converted;
        FUZZ_CHECK(selectedAfter == selectedBefore ||
                   (converter.ConvertLanguageFileName(selectedBefore, u"DLL", &converted) &&
                    selectedAfter == converted));
    }
    FUZZ_CHECK(registry.OpenHandleCount() == 0);

    // A second refresh finds nothing more to do.
    const std::vector<std::u16string> names = registry.SubkeyNames(kCurrentUser, kProfile);
    BuildLanguageCatalogue(profile);
    FUZZ_CHECK(profile.GetInt(catalogue::kCatalogueSection, catalogue::kCount, 0) == countAfter);
    FUZZ_CHECK(profile.GetString(catalogue::kSelectionSection, catalogue::kDll) == selectedAfter);
    FUZZ_CHECK(registry.SubkeyNames(kCurrentUser, kProfile) == names);
    return 0;
}
