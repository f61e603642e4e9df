#include "contract/codepage_contract.h"

namespace {

// Not a copy: the portable table is what the agent uses until the system's code page is
// installed, and on every native build.
class Portable1252 final : public platform::ICodePage {
public:
    std::u16string ToUtf16(std::string_view text) const override {
        return platform::Windows1252CodePage().ToUtf16(text);
    }
    std::string FromUtf16(std::u16string_view text) const override {
        return platform::Windows1252CodePage().FromUtf16(text);
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Fake, CodePageContract,
                         ::testing::Values(CodePageBackend{
                             "Fake", [] { return std::make_unique<Portable1252>(); }}),
                         CodePageBackendName);
