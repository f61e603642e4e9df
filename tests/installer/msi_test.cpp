// The Windows Installer package on a machine of its own: every test runs in a fresh Wine prefix
// (see fresh-prefix.sh) and drives msiexec silently, as a deployment tool would, then looks at the
// result from outside: files, registry, the products that Windows Installer knows, the agent.
#include "installer/installer_support.h"

#include <msi.h>
#include <msiquery.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/scoped_handle.h"

using namespace installer_test;
using platform::win32::ScopedKernelHandle;

namespace {

// Given by the build: the package's upgrade code, the versions of the two packages and the product
// code of the next one.
constexpr wchar_t kUpgradeCode[] = L"{" FW_MSI_UPGRADE_CODE L"}";
constexpr wchar_t kVersion[] = FW_MSI_VERSION;
constexpr wchar_t kNextVersion[] = FW_MSI_NEXT_VERSION;
constexpr wchar_t kNextProductCode[] = L"{" FW_MSI_NEXT_PRODUCT_CODE L"}";

// msiexec's exit codes (Windows system error codes).
constexpr DWORD kSuccess = 0;
constexpr DWORD kInstallFailure = 1603;  // ERROR_INSTALL_FAILURE
constexpr DWORD kUnknownProduct = 1605;  // ERROR_UNKNOWN_PRODUCT

std::wstring PackagePath() {
    return TestFolder() + L"..\\installer\\prg517u.msi";
}

// The same source, built with the next build number.
std::wstring NextPackagePath() {
    return TestFolder() + L"..\\installer\\upgrade-test\\prg517u.msi";
}

// Runs msiexec silently with a verbose log in the prefix's C:\ (the prefix stays when a test
// fails, log included); its exit code.
std::optional<DWORD> Msiexec(const std::wstring& action, const std::wstring& package,
                             const std::wstring& properties = L"") {
    static int run = 0;
    const std::wstring log = L"C:\\msiexec-" + std::to_wstring(++run) + L".log";
    return RunToEnd(L"msiexec.exe " + action + L" \"" + package + L"\" /qn /norestart /l*v \"" +
                    log + L"\" " + properties);
}

// The product codes that Windows Installer knows for the agent's upgrade code.
std::vector<std::wstring> InstalledProducts() {
    std::vector<std::wstring> products;
    wchar_t code[39] = {};
    for (DWORD index = 0; ::MsiEnumRelatedProductsW(kUpgradeCode, 0, index, code) == ERROR_SUCCESS;
         ++index) {
        products.emplace_back(code);
    }
    return products;
}

std::wstring UninstallKey(const std::wstring& productCode) {
    return kUninstallRoot + productCode;
}

// Starts the agent as a logon does: the command line of the Run value.
RunningAgent StartAgentAsALogonWould() {
    const std::optional<std::wstring> run = ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u");
    EXPECT_TRUE(run.has_value()) << "no automatic start";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::wstring commandLine = run.value_or(L"");
    EXPECT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &info))
        << "the Run value does not start: " << commandLine;
    ScopedKernelHandle thread(info.hThread), process(info.hProcess);
    std::optional<RunningAgent> agent = WaitForAgent();
    EXPECT_TRUE(agent.has_value()) << "the agent did not start";
    return agent ? std::move(*agent) : RunningAgent{};
}

bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct MsiHandleTraits {
    using Handle = MSIHANDLE;
    static Handle Invalid() { return 0; }
    static bool IsValid(Handle h) { return h != 0; }
    static void Close(Handle h) { ::MsiCloseHandle(h); }
};
using ScopedMsiHandle = platform::win32::ScopedHandle<MsiHandleTraits>;

// Wine removes the older version of an upgrade with "msiexec /i {code} REMOVE=ALL" and leaves out
// the UPGRADINGPRODUCTCODE that Windows gives that removal, so the old version could not tell the
// upgrade from an uninstall and would remove the user's settings. As Windows would, the test hands
// the installed version that property, in its cached package, before it upgrades.
void LetTheOldVersionKnowItIsUpgraded(const std::wstring& oldProduct, const std::wstring& upgrade) {
    if (!RunningUnderWine()) {
        return;
    }
    wchar_t cached[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    ASSERT_EQ(
        ::MsiGetProductInfoW(oldProduct.c_str(), INSTALLPROPERTY_LOCALPACKAGE, cached, &length),
        static_cast<UINT>(ERROR_SUCCESS));
    MSIHANDLE raw = 0;
    ASSERT_EQ(::MsiOpenDatabaseW(cached, MSIDBOPEN_TRANSACT, &raw),
              static_cast<UINT>(ERROR_SUCCESS));
    const ScopedMsiHandle database(raw);
    const std::wstring insert =
        L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('UPGRADINGPRODUCTCODE', '" +
        upgrade + L"')";
    raw = 0;
    ASSERT_EQ(::MsiDatabaseOpenViewW(database.Get(), insert.c_str(), &raw),
              static_cast<UINT>(ERROR_SUCCESS));
    const ScopedMsiHandle view(raw);
    ASSERT_EQ(::MsiViewExecute(view.Get(), 0), static_cast<UINT>(ERROR_SUCCESS));
    ASSERT_EQ(::MsiDatabaseCommit(database.Get()), static_cast<UINT>(ERROR_SUCCESS)) << cached;
}

bool AgentObjectsExist() {
    const ScopedKernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kAgentMutex));
    return mutex || ::FindWindowW(kAgentClass, nullptr) != nullptr;
}

TEST(Msi, SilentInstallRegistersTheAgentWithoutStartingItAndRemovalLeavesOnlyLauncherEntries) {
    ASSERT_TRUE(Exists(PackagePath())) << "the package was not built";
    ASSERT_FALSE(Exists(ProgramFolder())) << "not a fresh machine";

    // Over an installation of the setup program the package refuses to run, changing nothing.
    const std::wstring setupKey = UninstallKey(FW_WIDE(FW_UNINSTALL_KEY_NAME));
    PutText(HKEY_LOCAL_MACHINE, setupKey, L"UninstallString", L"\"C:\\Elsewhere\\uninstall.exe\"");
    EXPECT_EQ(Msiexec(L"/i", PackagePath()), kInstallFailure);
    EXPECT_FALSE(Exists(ProgramFolder()));
    EXPECT_TRUE(InstalledProducts().empty());
    ASSERT_EQ(::RegDeleteKeyW(HKEY_LOCAL_MACHINE, setupKey.c_str()), ERROR_SUCCESS);

    ASSERT_EQ(Msiexec(L"/i", PackagePath()), kSuccess) << "silent install";

    for (const wchar_t* file : kProductFiles) {
        EXPECT_TRUE(Exists(ProgramFolder() + file)) << "missing: " << file;
    }
    EXPECT_FALSE(Exists(ProgramFolder() + L"uninstall.exe")) << "Windows Installer uninstalls";
    EXPECT_FALSE(Exists(ProgramFolder() + L"prg517u_sample.exe"));
    // The automatic start, written by the package as the agent's own "regserver" writes it; the
    // package does not start the agent as the installing account (a deployment runs as the local
    // system).
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue());
    EXPECT_FALSE(AgentObjectsExist()) << "the package started the agent";

    // The Add/Remove Programs entry, as Windows Installer writes it.
    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    const std::wstring entry = UninstallKey(products[0]);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, entry, L"DisplayName"), FW_WIDE(FW_PRODUCT_NAME));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, entry, L"DisplayVersion"), kVersion);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, entry, L"Publisher"), FW_WIDE(FW_PUBLISHER));
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, entry, L"InstallLocation"), ProgramFolder());
    // The entry's icon, kept by Windows Installer in its own folder (Windows names it in the
    // entry's DisplayIcon, which Wine leaves out).
    wchar_t icon[MAX_PATH] = {};
    DWORD iconLength = MAX_PATH;
    EXPECT_EQ(
        ::MsiGetProductInfoW(products[0].c_str(), INSTALLPROPERTY_PRODUCTICON, icon, &iconLength),
        static_cast<UINT>(ERROR_SUCCESS));
    EXPECT_TRUE(Exists(icon)) << icon;
    EXPECT_EQ(ReadNumber(HKEY_LOCAL_MACHINE, entry, L"NoModify"), 1u);
    EXPECT_EQ(ReadNumber(HKEY_LOCAL_MACHINE, entry, L"NoRepair"), 1u);
    const std::optional<std::wstring> uninstall =
        ReadText(HKEY_LOCAL_MACHINE, entry, L"UninstallString");
    ASSERT_TRUE(uninstall.has_value());
    EXPECT_NE(uninstall->find(products[0]), std::wstring::npos) << *uninstall;

    // A user's logon starts the agent; the user and other vendors leave their traces.
    const RunningAgent agent = StartAgentAsALogonWould();
    ASSERT_TRUE(agent.process);
    EXPECT_TRUE(SameFile(agent.image, ProgramFolder() + L"prg517u.exe")) << agent.image;
    PutOtherVendorsEntries();
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, kProfileKey)) << "the agent made no profile";
    PutRememberedChoice();

    // The setup program refuses to install over the package, before it stops or changes anything.
    const std::wstring setup = TestFolder() + L"..\\installer\\prg517u-setup.exe";
    if (Exists(setup)) {
        EXPECT_EQ(RunToEnd(L"\"" + setup + L"\" /S"), std::optional<DWORD>(4));
        EXPECT_EQ(::WaitForSingleObject(agent.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << "the setup program stopped the agent";
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, setupKey));
        EXPECT_FALSE(Exists(ProgramFolder() + L"uninstall.exe"));
        EXPECT_EQ(InstalledProducts(), products);
    }

    // Removal by product code, as a deployment tool does; the running agent is stopped first.
    ASSERT_EQ(Msiexec(L"/x", products[0]), kSuccess) << "silent removal";
    EXPECT_EQ(::WaitForSingleObject(agent.process.Get(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(AgentObjectsExist());
    EXPECT_FALSE(Exists(ProgramFolder())) << "the program folder is still there";
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry));
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kProfileKey)) << "the user's settings stayed";
    ExpectOtherVendorsEntries();

    // Once more: the product is no longer known.
    EXPECT_EQ(Msiexec(L"/x", products[0]), kUnknownProduct);
}

// AGENTLANGUAGE, as an administrator's deployment gives it: the language of every user whose
// settings name none yet, from the agent's start at that user's logon; a code of no module
// refuses the package; the removal takes the machine's default along.
TEST(Msi, TheLanguagePropertyIsTheLanguageOfEveryNewUserAndGoesWithThePackage) {
    EXPECT_EQ(Msiexec(L"/i", PackagePath(), L"AGENTLANGUAGE=NLD"), kInstallFailure);
    EXPECT_FALSE(Exists(ProgramFolder()));
    EXPECT_TRUE(InstalledProducts().empty());

    ASSERT_EQ(Msiexec(L"/i", PackagePath(), L"AGENTLANGUAGE=fra"), kSuccess) << "silent install";
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue),
              std::optional<std::wstring>(L"fra"));

    // A user who never ran the agent logs on.
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kSelectionKey)) << "not a new user";
    const RunningAgent agent = StartAgentAsALogonWould();
    ASSERT_TRUE(agent.process);
    ExpectSelection(L"French", L"FRA");
    const std::vector<std::wstring> menu = AgentTexts(agent.id);
    ASSERT_EQ(menu.size(), 2u) << "the tray menu did not open";
    EXPECT_EQ(menu[0], L"&D\u00e9marrer");

    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    ASSERT_EQ(Msiexec(L"/x", products[0]), kSuccess) << "silent removal";
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kMachineKey, kDefaultLanguageValue).has_value());
}

// INSTALLDIR must be one that only administrators may change: below the program files folder,
// or one that the administrator asks for with ALLOWANYFOLDER=1 and the package then protects.
TEST(Msi, AFolderOutsideTheProgramFilesIsRefusedUnlessAskedForAndThenProtected) {
    wchar_t programFiles[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
    const std::wstring evil = std::wstring(programFiles) + L" Evil";
    ASSERT_TRUE(::CreateDirectoryW(evil.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(L"C:\\Occupied", nullptr));
    {
        const ScopedKernelHandle file(::CreateFileW(L"C:\\Occupied\\notes.txt", GENERIC_WRITE, 0,
                                                    nullptr, CREATE_NEW, 0, nullptr));
        ASSERT_TRUE(file);
    }
    const std::wstring refused[] = {
        L"INSTALLDIR=C:\\Agent",
        L"INSTALLDIR=\"" + evil + L"\\Agent\"",
        L"INSTALLDIR=C:\\Occupied ALLOWANYFOLDER=1",
        L"INSTALLDIR=C:\\Agent ALLOWANYFOLDER=yes",
    };
    for (const std::wstring& properties : refused) {
        SCOPED_TRACE(std::string(properties.begin(), properties.end()));
        EXPECT_EQ(Msiexec(L"/i", PackagePath(), properties), kInstallFailure);
        EXPECT_TRUE(InstalledProducts().empty());
        EXPECT_FALSE(Exists(L"C:\\Agent"));
        EXPECT_FALSE(Exists(evil + L"\\Agent"));
        EXPECT_FALSE(Exists(L"C:\\Occupied\\prg517u.exe"));
        EXPECT_FALSE(Exists(ProgramFolder()));
        EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());
    }

    const std::wstring folder = L"C:\\Agent\\";
    ASSERT_EQ(Msiexec(L"/i", PackagePath(), L"INSTALLDIR=C:\\Agent ALLOWANYFOLDER=1"), kSuccess);
    for (const wchar_t* file : kProductFiles) {
        EXPECT_TRUE(Exists(folder + file)) << "missing: " << file;
    }
    ExpectProtectedFolder(L"C:\\Agent");
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue(folder));
    const RunningAgent agent = StartAgentAsALogonWould();
    ASSERT_TRUE(agent.process);
    EXPECT_TRUE(SameFile(agent.image, folder + L"prg517u.exe")) << agent.image;

    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    ASSERT_EQ(Msiexec(L"/x", products[0]), kSuccess) << "silent removal";
    EXPECT_EQ(::WaitForSingleObject(agent.process.Get(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(Exists(folder + L"prg517u.exe"));
    EXPECT_FALSE(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u").has_value());
}

TEST(Msi, UpgradeStopsTheRunningAgentKeepsSettingsAndEntriesAndGivesUpOnOneThatStays) {
    ASSERT_TRUE(Exists(NextPackagePath())) << "the package of the next version was not built";
    ASSERT_EQ(Msiexec(L"/i", PackagePath()), kSuccess) << "silent install";
    const RunningAgent before = StartAgentAsALogonWould();
    ASSERT_TRUE(before.process);
    PutUserSettings(0);
    PutOtherVendorsEntries();
    // A file that the upgrade has to bring back.
    ASSERT_TRUE(::DeleteFileW((ProgramFolder() + L"prg517u-check.exe").c_str()));
    const std::vector<std::wstring> old = InstalledProducts();
    ASSERT_EQ(old.size(), 1u);
    LetTheOldVersionKnowItIsUpgraded(old[0], kNextProductCode);

    ASSERT_EQ(Msiexec(L"/i", NextPackagePath()), kSuccess) << "silent upgrade";

    // msiexec returned only after the old agent had gone; no new one runs before a logon.
    EXPECT_EQ(::WaitForSingleObject(before.process.Get(), 0), WAIT_OBJECT_0);
    EXPECT_FALSE(AgentObjectsExist());
    const std::vector<std::wstring> products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u) << "the old version was not removed";
    EXPECT_NE(products[0], old[0]);
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, UninstallKey(products[0]), L"DisplayVersion"),
              kNextVersion);
    for (const wchar_t* file : kProductFiles) {
        EXPECT_TRUE(Exists(ProgramFolder() + file)) << "missing: " << file;
    }
    EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue());
    ExpectUserSettings(0);
    ExpectOtherVendorsEntries();

    // The older package does not go over the newer one.
    EXPECT_EQ(Msiexec(L"/i", PackagePath()), kInstallFailure);
    EXPECT_EQ(InstalledProducts(), products);

    {
        // An agent that does not go (here: its single-instance mutex stays, held by this test)
        // makes the package give up after its wait, before anything is changed.
        const ScopedKernelHandle hung(::CreateMutexW(nullptr, FALSE, kAgentMutex));
        ASSERT_TRUE(hung);
        EXPECT_EQ(Msiexec(L"/x", products[0], L"AGENTSTOPWAIT=2"), kInstallFailure);
        EXPECT_EQ(InstalledProducts(), products);
        for (const wchar_t* file : kProductFiles) {
            EXPECT_TRUE(Exists(ProgramFolder() + file)) << "removed: " << file;
        }
        EXPECT_EQ(ReadText(HKEY_LOCAL_MACHINE, kRunKey, L"prg517u"), ExpectedRunValue());
    }
}

}  // namespace
