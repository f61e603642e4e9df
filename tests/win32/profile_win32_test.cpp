// The application profile over the real registry, where an administrator has made a section
// read-only for the user: a scratch key below HKEY_CURRENT_USER whose security grants reading
// and nothing else.
#include <string>

#include <gtest/gtest.h>

#include "platform/win32/registry_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"
#include "profile/AppProfile.h"
#include "support/text.h"

#include <sddl.h>

using namespace platform;

namespace {

// Sets the key's access list from a security descriptor in SDDL.
bool SetKeySecurity(HKEY key, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The conversion allocates the descriptor, and it must go back through LocalFree, whatever the
    // key call answers.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return false;
    }
    // Only the access list is replaced; owner and group stay. The key handle must carry WRITE_DAC.
    const LONG status = ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor);
    ::LocalFree(descriptor);
    return status == ERROR_SUCCESS;
}

class LockedProfileSection : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps runs side by side apart: process 4711 works below
        // Software\FlinkwerkContract-4711, and TearDown deletes that whole tree.
        company_ = u"FlinkwerkContract-" + Utf16(std::to_string(::GetCurrentProcessId()));
        sectionPath_ = u"Software\\" + company_ + u"\\Vazezoze\\2.0\\Landessprache";
        HKEY created = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win32::W(sectionPath_), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        // Windows checks rights when a key is opened, so both values go in through this
        // full-access handle before the list is locked at the end.
        win32::ScopedRegKey section(created);
        const std::wstring dll = L"prg517u_ENU.dll";
        // The size is in bytes and counts the terminator: 15 characters plus one, at two bytes
        // each, make 32.
        ASSERT_EQ(::RegSetValueExW(section.Get(), L"DLL", 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(dll.c_str()),
                                   static_cast<DWORD>((dll.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        const DWORD number = 7;
        ASSERT_EQ(::RegSetValueExW(section.Get(), L"Number", 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&number), sizeof number),
                  ERROR_SUCCESS);
        // Protected: nothing inherited from the parent; everybody may read, nobody may write.
        ASSERT_TRUE(SetKeySecurity(section.Get(), L"D:P(A;;KR;;;WD)"));
    }

    void TearDown() override {
        HKEY key = nullptr;
        // The owner of a key may still change its access list when the list grants reading only,
        // so just WRITE_DAC is asked for. If SetUp never made the key, the opening fails and this
        // step is passed over.
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, win32::W(sectionPath_), 0, WRITE_DAC, &key) ==
            ERROR_SUCCESS) {
            win32::ScopedRegKey section(key);
            // Full access has to be back before the tree is deleted, as the locked list grants no
            // right to delete the section.
            SetKeySecurity(section.Get(), L"D:P(A;;KA;;;WD)");
        }
        const std::u16string root = u"Software\\" + company_;
        ::RegDeleteTreeW(HKEY_CURRENT_USER, win32::W(root));
    }

    // Whether the system refuses write rights on the section, as Windows does.
    bool WriteRightsRefused() const {
        HKEY key = nullptr;
        const LONG status =
            ::RegOpenKeyExW(HKEY_CURRENT_USER, win32::W(sectionPath_), 0, KEY_SET_VALUE, &key);
        // If the system grants the right after all, the handle is real and must be closed;
        // otherwise nothing is owned.
        win32::ScopedRegKey owned(status == ERROR_SUCCESS ? key : nullptr);
        // Other failures, such as a missing key, do not count as a refusal, and the test is then
        // skipped.
        return status == ERROR_ACCESS_DENIED;
    }

    // Widens char by char, which is right for ASCII only; here it gets the digits of a process id.
    static std::u16string Utf16(const std::string& ascii) {
        return std::u16string(ascii.begin(), ascii.end());
    }

    std::u16string company_;
    std::u16string sectionPath_;
};

TEST_F(LockedProfileSection, IsReadWithReadRightsAndNotWritten) {
    if (!WriteRightsRefused()) {
        GTEST_SKIP() << "this system does not enforce the key's access list";
    }
    Win32Registry registry;
    CAppProfile profile(registry, company_, u"Vazezoze\\2.0");
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL"), u"prg517u_ENU.dll");
    // The default 1 differs from the stored 7, so falling back to it would show.
    EXPECT_EQ(profile.GetInt(u"Landessprache", u"Number", 1), 7u);
    EXPECT_FALSE(profile.WriteString(u"Landessprache", u"DLL", u"prg517u_DEU.dll"));
    // Reading again shows that the refused write left the old value in place.
    EXPECT_EQ(profile.GetString(u"Landessprache", u"DLL"), u"prg517u_ENU.dll");
}

}  // namespace
