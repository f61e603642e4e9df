#pragma once
// The product's identity as constants: title, version, part numbers, registry words and the class
// name of the main window. The rest of the agent uses them directly; the identity object
// (CNameDll) answers with the same.
#include "fw_identity.h"

namespace product {
inline constexpr char16_t kTitle[] = FW_U16(FW_PRODUCT_NAME);
inline constexpr char16_t kVersion[] = FW_U16(FW_VERSION);
inline constexpr char16_t kVersionSuffix[] = u" N";
inline constexpr char16_t kPartNumber[] = u"517.02.xx";
inline constexpr char16_t kPartNumberAndVersion[] = u"517.02.xx/2.00";
inline constexpr char16_t kProductNumber[] = u"517";
inline constexpr char16_t kRegistryCompany[] = FW_U16(FW_REGISTRY_COMPANY);
inline constexpr char16_t kRegistryProduct[] = FW_U16(FW_REGISTRY_PRODUCT);
inline constexpr char16_t kWindowClassName[] = FW_U16(FW_WINDOW_CLASS);
inline constexpr char16_t kShortNotice[] = u"Flinkwerk";
}  // namespace product
