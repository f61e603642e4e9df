#pragma once
// A policy value that a test sets in the registry of the machine or of the user, as Group Policy
// would, and removes again at its end (or earlier, with Remove), whatever the test's outcome.
#include "platform/win32/win32.h"

#include <string>

#include "fw_identity.h"

namespace e2e {

class PolicyValue {
public:
    PolicyValue(HKEY root, std::wstring key, std::wstring name, DWORD number)
        : root_(root), key_(std::move(key)), name_(std::move(name)) {
        set_ = ::RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_DWORD, &number,
                                 sizeof number) == ERROR_SUCCESS;
    }
    PolicyValue(HKEY root, std::wstring key, std::wstring name, const std::wstring& text)
        : root_(root), key_(std::move(key)), name_(std::move(name)) {
        set_ = ::RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_SZ, text.c_str(),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }
    ~PolicyValue() { Remove(); }
    PolicyValue(const PolicyValue&) = delete;
    PolicyValue& operator=(const PolicyValue&) = delete;

    // Whether the value was written.
    bool Set() const { return set_; }
    void Remove() {
        if (set_) {
            ::RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str());
            set_ = false;
        }
    }

private:
    HKEY root_;
    std::wstring key_;
    std::wstring name_;
    bool set_ = false;
};

// The agent's own policies' key, below either hive.
inline constexpr wchar_t kAgentPolicyKey[] =
    L"Software\\Policies\\" FW_WIDE(FW_REGISTRY_COMPANY) L"\\" FW_WIDE(FW_REGISTRY_PRODUCT);

}  // namespace e2e
