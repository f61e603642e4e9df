#pragma once
// Device interface paths are compared without regard to letter case: the system hands out the
// same path in different cases (an arrival notification and the device-setup list need not
// agree).
#include <string>
#include <string_view>

// The path with the letters a to z in upper case; every other character stays as it is, as with
// the C library's conversion in its default locale.
std::u16string UpperCaseDevicePath(std::u16string_view path);

// Whether two device interface paths are the same, letter case aside.
bool SameDevicePath(std::u16string_view a, std::u16string_view b);
