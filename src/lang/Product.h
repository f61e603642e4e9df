#pragma once
// The product's identity as constants: title, version, part numbers, registry words and the class
// name of the main window. The rest of the agent uses them directly; the identity object
// (CNameDll) answers with the same.
#include "fw_identity.h"

namespace product {
inline constexpr char16_t kTitle[] = FW_U16(FW_PRODUCT_NAME);
inline constexpr char16_t kVersion[] = FW_U16(FW_VERSION);
inline constexpr char16_t kVersionSuffix[] = u" N";
inline constexpr char16_t kPartNumber[] = FW_U16(FW_PART_NUMBER);
// What a language module must answer to be taken (its version export and its version record).
inline constexpr char16_t kPartNumberAndVersion[] = FW_U16(FW_MODULE_VERSION);
inline constexpr char16_t kProductNumber[] = u"517";
inline constexpr char16_t kRegistryCompany[] = FW_U16(FW_REGISTRY_COMPANY);
inline constexpr char16_t kRegistryProduct[] = FW_U16(FW_REGISTRY_PRODUCT);
inline constexpr char16_t kWindowClassName[] = FW_U16(FW_WINDOW_CLASS);
inline constexpr char16_t kShortNotice[] = u"Flinkwerk";
}  // namespace product
