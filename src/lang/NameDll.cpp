/*
 * Answers the identity questions of CNameDll from the constants in namespace product, with neutral
 * values where the product has nothing to tell. The object holds no data, so answers never change
 * during a run and calls need no order.
 */
#include "lang/NameDll.h"

#include "lang/Product.h"

using namespace product;

std::u16string CNameDll_S::GetHelpFileName(const std::u16string&) const {
    return {};
}
std::u16string CNameDll_S::GetVersion() const {
    // One side must be a string object, because two character arrays cannot be joined with +.
    return std::u16string(kVersion) + kVersionSuffix;
}
std::u16string CNameDll_S::GetShortNotice() const {
    return kShortNotice;
}
std::u16string CNameDll_S::GetTitle() const {
    return kTitle;
}
std::u16string CNameDll_S::GetLongTitle() const {
    return kTitle;
}
std::u16string CNameDll_S::GetPartNumberAndVersion() const {
    return kPartNumberAndVersion;
}
std::u16string CNameDll_S::GetPartNumber() const {
    // The trailing space is part of the answer, so it does not equal kPartNumber.
    return std::u16string(kPartNumber) + u" ";
}
std::u16string CNameDll_S::GetCopyright() const {
    return {};
}
std::u16string CNameDll_S::GetCompanyName() const {
    return {};
}
std::u16string CNameDll_S::GetRegistryProductKey() const {
    return kRegistryProduct;
}
std::u16string CNameDll_S::GetRegistryCompanyKey() const {
    return kRegistryCompany;
}
std::u16string CNameDll_S::GetRegistryVersionKey() const {
    return {};
}
std::u16string CNameDll_S::GetRegistrySection(const std::u16string&) const {
    return {};
}
std::u16string CNameDll_S::GetRegistryValue(const std::u16string&, const std::u16string&) const {
    return {};
}
const char16_t* CNameDll_S::GetProductNumberText() const {
    return kProductNumber;
}

int CNameDll_S::GetProductNumber() const {
    int number = 0;
    // Reads leading digits only: "517" goes through 5 and 51 to 517. A text without a leading
    // digit would give 0.
    for (const char16_t* p = GetProductNumberText(); *p >= u'0' && *p <= u'9'; ++p) {
        number = number * 10 + (*p - u'0');
    }
    return number;
}

const char16_t* CNameDll_S::GetWindowClassName() const {
    return kWindowClassName;
}
const char16_t* CNameDll_S::GetSupportAddress() const {
    return u"";
}
const char16_t* CNameDll_S::GetWebAddress() const {
    return u"";
}
int CNameDll_S::GetBuildNumber() const {
    return 0;
}
// The text is dropped; no other answer depends on it.
void CNameDll_S::SetLicenceText(const std::u16string&) {}
bool CNameDll_S::IsDemoVersion() const {
    return false;
}
int CNameDll_S::GetDemoDays() const {
    return 0;
}
const char16_t* CNameDll_S::GetLicenceKeyName() const {
    return u"";
}
const char16_t* CNameDll_S::GetSerialNumberName() const {
    return u"";
}

void CNameDll_S::GetLicenceRange(int& first, int& last, const std::u16string&) const {
    // Both outputs are set whatever the key, so callers need not initialise them.
    first = -1;
    last = -1;
}

CNameDll& GetNameDll() {
    // Initialised once even when several threads make the first call together.
    static CNameDll_S instance;
    return instance;
}
