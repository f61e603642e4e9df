// Dialog templates of language modules, the agent's own and third parties': any bytes of any
// length, read for the copy without the controls' items.
#include <span>

#include "fuzz_input.h"
#include "lang/DialogTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The required identifier is the chooser list's, so that the seeds' items are found; now and
    // then another one.
    fuzz::Input input(data, size);
    const std::uint32_t id = input.Bool() ? 1000 : input.U16();
    const std::span<const std::uint8_t> bytes(data, size);
    const std::span<const std::uint8_t> dialogTemplate = bytes.subspan(size - input.Remaining());
    const auto taken = TakeItemsOut(dialogTemplate, id);
    if (!taken) {
        return 0;
    }
    std::size_t required = 0;
    for (const DialogTemplateItem& item : taken->items) {
        FUZZ_CHECK(!item.className.empty());
        required += item.id == id ? 1 : 0;
    }
    FUZZ_CHECK(required == 1);
    FUZZ_CHECK(taken->copy.size() < dialogTemplate.size());
    // The copy reads cleanly and holds no item any more (so not the required one either).
    FUZZ_CHECK(!TakeItemsOut(taken->copy, id).has_value());
    return 0;
}
