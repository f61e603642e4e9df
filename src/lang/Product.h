#pragma once
// The product's identity as constants: title, version, part numbers, registry words and the class
// name of the main window. The rest of the agent uses them directly; the identity object
// (CNameDll) answers with the same.
namespace product {
inline constexpr char16_t kTitle[] = u"Flinkwerk Agent";
inline constexpr char16_t kVersion[] = u"2.00";
inline constexpr char16_t kVersionSuffix[] = u" N";
inline constexpr char16_t kPartNumber[] = u"517.02.xx";
inline constexpr char16_t kPartNumberAndVersion[] = u"517.02.xx/2.00";
inline constexpr char16_t kProductNumber[] = u"517";
inline constexpr char16_t kRegistryCompany[] = u"VARNEKIS";
inline constexpr char16_t kRegistryProduct[] = u"Vazezoze";
inline constexpr char16_t kWindowClassName[] = u"PRG_517_WNDCLASS";
inline constexpr char16_t kShortNotice[] = u"Flinkwerk";
}  // namespace product
