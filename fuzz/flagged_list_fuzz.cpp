// The list text of an entry's "Files" or "Devs" value, as any installer may have written it.
#include "config/FlaggedList.h"
#include "fuzz_input.h"

using namespace vazezoze;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    const std::u16string text = input.RestAsText();

    const std::vector<std::u16string> elements = ParseFlaggedList(text);
    for (const std::u16string& element : elements) {
        FUZZ_CHECK(element.starts_with(kFlagOn) || element.starts_with(kFlagOff));
        FUZZ_CHECK(element.find(u';') == std::u16string::npos);
    }
    if (!text.empty() && text.front() == u';') {
        FUZZ_CHECK(elements.empty());
    }
    // What the agent saves it reads back unchanged.
    FUZZ_CHECK(ParseFlaggedList(JoinFlaggedList(elements)) == elements);
    return 0;
}
