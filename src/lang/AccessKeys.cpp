/*
 * Finds, folds and strips the ampersand marks in control texts. Both text functions read
 * ampersands from left to right and take "&&" as one unit, so they agree on which ones are marks.
 */
#include "lang/AccessKeys.h"

char16_t FoldAccessKey(char16_t key) {
    // 0xF7 is the division sign, which sits among the small letters but has no capital.
    if ((key >= u'a' && key <= u'z') || (key >= 0xE0 && key <= 0xFE && key != 0xF7)) {
        return static_cast<char16_t>(key - 0x20);
    }
    // Greek: the final sigma is a sigma, and accented small letters fold to their capitals.
    if (key == 0x3C2) {
        return 0x3A3;
    }
    if (key >= 0x3B1 && key <= 0x3C9) {
        return static_cast<char16_t>(key - 0x20);
    }
    switch (key) {
        case 0x3AC:
            return 0x386;
        case 0x3AD:
            return 0x388;
        case 0x3AE:
            return 0x389;
        case 0x3AF:
            return 0x38A;
        case 0x3CC:
            return 0x38C;
        case 0x3CD:
            return 0x38E;
        case 0x3CE:
            return 0x38F;
        default:
            break;
    }
    if (key >= 0x430 && key <= 0x44F) {
        return static_cast<char16_t>(key - 0x20);
    }
    // These capitals lie 0x50 lower, not 0x20: 0x451 becomes 0x401.
    if (key >= 0x450 && key <= 0x45F) {
        return static_cast<char16_t>(key - 0x50);
    }
    return key;
}

char16_t AccessKeyOf(std::u16string_view text) {
    // In "&&&File" the first two are skipped as a pair and the third marks F. Adding to i, rather
    // than subtracting from the size, keeps an empty text from wrapping.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') {
            continue;
        }
        if (text[i + 1] == u'&') {
            ++i;  // a shown ampersand
            continue;
        }
        return FoldAccessKey(text[i + 1]);
    }
    return 0;
}

std::u16string WithoutAccessKeyMarks(std::u16string_view text) {
    std::u16string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 == text.size()) {
                break;
            }
            ++i;
        }
        shown.push_back(text[i]);
    }
    return shown;
}
