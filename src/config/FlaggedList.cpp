/*
 * Converts between a list text and its elements; joining adds no prefix and checks nothing, so an
 * element without a flag is lost at the next parse.
 */
#include "config/FlaggedList.h"

namespace vazezoze {

std::vector<std::u16string> ParseFlaggedList(std::u16string_view text) {
    std::u16string list(text);
    if (list.empty() || list.back() != u';') {
        list.push_back(u';');
    }
    std::vector<std::u16string> elements;
    std::size_t position = 0;
    while (true) {
        std::size_t end = list.find(u';', position);
        // `end` is 0 only when the text opens with ";", as an empty one does after the append
        // above. Otherwise the scan runs past the last ";": "<1>a;x;<0>b" gives "<1>a" and "<0>b".
        if (end == std::u16string::npos || end == 0) {
            break;
        }
        std::u16string_view element = std::u16string_view(list).substr(position, end - position);
        if (element.starts_with(kFlagOn) || element.starts_with(kFlagOff)) {
            elements.emplace_back(element);
        }
        position = end + 1;
    }
    return elements;
}

std::u16string JoinFlaggedList(const std::vector<std::u16string>& elements) {
    std::u16string text;
    for (const std::u16string& element : elements) {
        text += element;
        text += u';';
    }
    return text;
}

}  // namespace vazezoze
