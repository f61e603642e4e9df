#include "check/ReadOnlyRegistry.h"

using namespace platform;

namespace check {
namespace {

// Every right that lets a handle change the key or its values: set value, create subkey,
// create link, delete, write DAC and write owner.
constexpr std::uint32_t kChangingRights = regaccess::kSetValue | regaccess::kCreateSubKey |
                                          0x0020u | regaccess::kDelete | 0x00040000u | 0x00080000u;

}  // namespace

Status ReadOnlyRegistry::OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                                 RegHandle* result) {
    if ((access & kChangingRights) != 0) {
        if (result != nullptr) {
            *result = kNoKey;
        }
        return kAccessDenied;
    }
    return inner_.OpenKey(parent, subKey, access, result);
}

Status ReadOnlyRegistry::CreateKey(RegHandle parent, std::u16string_view subKey,
                                   std::uint32_t access, RegHandle* result) {
    return OpenKey(parent, subKey, access, result);
}

}  // namespace check
