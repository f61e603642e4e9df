/*
 * Converts and compares device paths through the platform's ASCII helpers, without regard to
 * locale.
 */
#include "detect/DevicePath.h"

#include "platform/ascii.h"

std::u16string UpperCaseDevicePath(std::u16string_view path) {
    return platform::AsciiUpper(path);
}

bool SameDevicePath(std::u16string_view a, std::u16string_view b) {
    return platform::EqualIgnoringAsciiCase(a, b);
}
