#include <vector>

#include "contract/kernel_objects_contract.h"
#include "platform/win32/kernel_objects_win32.h"
#include "platform/win32/win32.h"

#include <aclapi.h>

INSTANTIATE_TEST_SUITE_P(Win32, KernelObjectsContract,
                         ::testing::Values(KernelObjectsBackend{
                             "Win32",
                             [] { return std::make_unique<platform::Win32KernelObjects>(); },
                             [] { ::SetLastError(ERROR_ALREADY_EXISTS); }}),
                         KernelObjectsBackendName);

// What the contract cannot say of the fake: the system's objects carry a descriptor whose only
// entry gives this process's user everything, so that no other account may open them.
TEST(Win32KernelObjectsSecurity, NamedObjectsGrantTheProcessUserAloneAllAccess) {
    HANDLE rawToken = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken));
    std::vector<BYTE> tokenUser(256);
    DWORD size = 0;
    const BOOL gotUser = ::GetTokenInformation(rawToken, TokenUser, tokenUser.data(),
                                               static_cast<DWORD>(tokenUser.size()), &size);
    ::CloseHandle(rawToken);
    ASSERT_TRUE(gotUser);
    PSID user = reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid;

    platform::Win32KernelObjects kernel;
    platform::Status status = 0;
    const platform::KernelHandle mutex =
        kernel.CreateNamedMutex(u"Local\\fw-contract-security-mutex", &status);
    const platform::KernelHandle event =
        kernel.CreateNamedEvent(u"Local\\fw-contract-security-event", false, false, &status);
    for (const platform::KernelHandle handle : {mutex, event}) {
        ASSERT_TRUE(platform::IsValidKernelHandle(handle));
        PACL list = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(::GetSecurityInfo(reinterpret_cast<HANDLE>(handle), SE_KERNEL_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                                    &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_NE(list, nullptr) << "a null list would let everyone in";
        EXPECT_EQ(list->AceCount, 1u);
        void* entry = nullptr;
        ASSERT_TRUE(::GetAce(list, 0, &entry));
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), user));
        ::LocalFree(descriptor);
        kernel.Close(handle);
    }
}
