/*
 * Separates the questions about the product's identity from the class that answers them: callers
 * get a CNameDll reference from GetNameDll and need not know the implementation. Answers of string
 * type are copies that belong to the caller, while the character pointers lead to constants that
 * last as long as the process and must not be freed. Questions without an answer in this product
 * yield an empty text, 0, false or -1 instead of an error.
 */
#pragma once
// The product's identity: title, version, part numbers, registry words and the class name of
// the main window. The agent asks only for the class name; the other answers are the constants
// of lang/Product.h that the rest of the program also uses.
#include <string>

// A new pure virtual method here also needs an override in CNameDll_S, or that class becomes
// abstract and GetNameDll no longer compiles.
class CNameDll {
public:
    // Virtual, so that an implementation may be destroyed through a pointer to this interface.
    virtual ~CNameDll() = default;
    virtual std::u16string GetHelpFileName(const std::u16string& language) const = 0;
    // The version constant with the suffix " N" added, so it is not fit for comparing with the
    // bare version.
    virtual std::u16string GetVersion() const = 0;
    virtual std::u16string GetShortNotice() const = 0;
    virtual std::u16string GetTitle() const = 0;
    virtual std::u16string GetLongTitle() const = 0;
    // The same constant that CLanguageModule compares with a module's version export.
    virtual std::u16string GetPartNumberAndVersion() const = 0;
    virtual std::u16string GetPartNumber() const = 0;
    virtual std::u16string GetCopyright() const = 0;
    virtual std::u16string GetCompanyName() const = 0;
    virtual std::u16string GetRegistryProductKey() const = 0;
    virtual std::u16string GetRegistryCompanyKey() const = 0;
    virtual std::u16string GetRegistryVersionKey() const = 0;
    // Empty for every name in CNameDll_S, as is GetRegistryValue.
    virtual std::u16string GetRegistrySection(const std::u16string& name) const = 0;
    virtual std::u16string GetRegistryValue(const std::u16string& section,
                                            const std::u16string& name) const = 0;
    virtual const char16_t* GetProductNumberText() const = 0;
    // Derived from GetProductNumberText, so text and number agree: "517" and 517.
    virtual int GetProductNumber() const = 0;
    virtual const char16_t* GetWindowClassName() const = 0;
    virtual const char16_t* GetSupportAddress() const = 0;
    virtual const char16_t* GetWebAddress() const = 0;
    virtual int GetBuildNumber() const = 0;
    // CNameDll_S ignores the text, so setting it has no effect on later answers.
    virtual void SetLicenceText(const std::u16string& text) = 0;
    virtual bool IsDemoVersion() const = 0;
    virtual int GetDemoDays() const = 0;
    virtual const char16_t* GetLicenceKeyName() const = 0;
    virtual const char16_t* GetSerialNumberName() const = 0;
    // Answers through both references; CNameDll_S sets them to -1 for every key.
    virtual void GetLicenceRange(int& first, int& last, const std::u16string& key) const = 0;
};

// The identity compiled into the agent.
class CNameDll_S final : public CNameDll {
public:
    std::u16string GetHelpFileName(const std::u16string& language) const override;
    std::u16string GetVersion() const override;
    std::u16string GetShortNotice() const override;
    std::u16string GetTitle() const override;
    std::u16string GetLongTitle() const override;
    std::u16string GetPartNumberAndVersion() const override;
    std::u16string GetPartNumber() const override;
    std::u16string GetCopyright() const override;
    std::u16string GetCompanyName() const override;
    std::u16string GetRegistryProductKey() const override;
    std::u16string GetRegistryCompanyKey() const override;
    std::u16string GetRegistryVersionKey() const override;
    std::u16string GetRegistrySection(const std::u16string& name) const override;
    std::u16string GetRegistryValue(const std::u16string& section,
                                    const std::u16string& name) const override;
    const char16_t* GetProductNumberText() const override;
    int GetProductNumber() const override;
    const char16_t* GetWindowClassName() const override;
    const char16_t* GetSupportAddress() const override;
    const char16_t* GetWebAddress() const override;
    int GetBuildNumber() const override;
    void SetLicenceText(const std::u16string& text) override;
    bool IsDemoVersion() const override;
    int GetDemoDays() const override;
    const char16_t* GetLicenceKeyName() const override;
    const char16_t* GetSerialNumberName() const override;
    void GetLicenceRange(int& first, int& last, const std::u16string& key) const override;
};

// The one identity of the process, created on first use and destroyed at process exit.
CNameDll& GetNameDll();
