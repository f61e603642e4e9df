#pragma once
// A test that needs a user without settings of the product moves the user's settings aside and
// puts them back when it ends, whatever the test left behind (Windows only).
#include <string>
#include <utility>

#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"

namespace e2e {

// Copies a key below HKEY_CURRENT_USER with everything in it; false when `from` does not open.
inline bool CopyUserTree(const wchar_t* from, const wchar_t* to) {
    HKEY rawFrom = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, from, 0, KEY_READ, &rawFrom) != ERROR_SUCCESS) {
        return false;
    }
    platform::win32::ScopedRegKey source(rawFrom);
    HKEY rawTo = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, to, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &rawTo,
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    platform::win32::ScopedRegKey target(rawTo);
    return ::RegCopyTreeW(source.Get(), nullptr, target.Get()) == ERROR_SUCCESS;
}

class ProductSettingsAside {
public:
    static constexpr wchar_t kProductKey[] = FW_WIDE(FW_REGISTRY_ROOT);

    // `backupKey`: a key below HKEY_CURRENT_USER that only this test uses.
    explicit ProductSettingsAside(std::wstring backupKey) : backup_(std::move(backupKey)) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        saved_ = CopyUserTree(kProductKey, backup_.c_str());
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
    }
    ~ProductSettingsAside() {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
        if (saved_) {
            CopyUserTree(backup_.c_str(), kProductKey);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, backup_.c_str());
        }
    }
    ProductSettingsAside(const ProductSettingsAside&) = delete;
    ProductSettingsAside& operator=(const ProductSettingsAside&) = delete;

private:
    std::wstring backup_;
    bool saved_ = false;
};

}  // namespace e2e
