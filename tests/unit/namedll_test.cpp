#include <gtest/gtest.h>

#include "fw_identity.h"
#include "lang/NameDll.h"
#include "support/text.h"

TEST(NameDll, AnswersTheProductIdentity) {
    CNameDll& identity = GetNameDll();
    EXPECT_EQ(&identity, &GetNameDll());
    EXPECT_EQ(identity.GetProductNumber(), 517);
    EXPECT_EQ(std::u16string(identity.GetProductNumberText()), u"517");
    EXPECT_EQ(identity.GetPartNumber(), FW_U16(FW_PART_NUMBER " "));
    EXPECT_EQ(identity.GetPartNumberAndVersion(), FW_U16(FW_PART_NUMBER "/" FW_VERSION));
    EXPECT_EQ(identity.GetVersion(), FW_U16(FW_VERSION " N"));
    EXPECT_EQ(identity.GetTitle(), u"Flinkwerk Agent");
    EXPECT_EQ(identity.GetLongTitle(), u"Flinkwerk Agent");
    EXPECT_EQ(identity.GetRegistryCompanyKey(), FW_U16(FW_REGISTRY_COMPANY));
    EXPECT_EQ(identity.GetRegistryProductKey(), u"Vazezoze");
    EXPECT_EQ(std::u16string(identity.GetWindowClassName()), FW_U16(FW_WINDOW_CLASS));
    EXPECT_EQ(identity.GetHelpFileName(u"x"), u"");
    EXPECT_FALSE(identity.IsDemoVersion());
    int first = 0;
    int last = 0;
    identity.GetLicenceRange(first, last, u"");
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}
