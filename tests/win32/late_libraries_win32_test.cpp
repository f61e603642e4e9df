// The loader of the libraries that the agent takes at first use: from the system folder only,
// never from the current folder. (That the agent's common controls still come in the version of
// its manifest is seen in the agent itself, in the end-to-end tests: this program imports them.)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/late_libraries.h"
#include "platform/win32/win32.h"

using platform::win32::SystemLibrary;

namespace {

std::wstring TempFolder(const wchar_t* leaf) {
    wchar_t base[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + leaf;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring ModuleFile(HMODULE module) {
    std::vector<wchar_t> path(32768);
    const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

// The current folder for as long as the object lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder) {
        wchar_t previous[MAX_PATH] = {};
        ::GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        ::SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentFolder() { ::SetCurrentDirectoryW(previous_.c_str()); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::wstring previous_;
};

}  // namespace

TEST(LateLibraries, ALibraryOutsideTheSystemFolderIsNotLoadedAndItsFunctionsAreNull) {
    // A real DLL under a name that only the current folder holds: a plain load by name finds it
    // there, the loader of the system's libraries does not.
    const std::wstring folder = TempFolder(L"fw-late-libraries");
    const std::wstring planted = folder + L"\\fw_planted_library.dll";
    // A language module, built beside this program: a DLL of resources alone loads anywhere.
    std::wstring module = ModuleFile(nullptr);
    module = module.substr(0, module.find_last_of(L'\\') + 1) + L"prg517u_DEU.dll";
    ASSERT_TRUE(::CopyFileW(module.c_str(), planted.c_str(), FALSE));
    {
        const CurrentFolder current(folder);
        const SystemLibrary library(L"fw_planted_library.dll");
        EXPECT_FALSE(library.Loaded());
        EXPECT_EQ(library.Find<FARPROC>("GetProgVersion"), nullptr);

        HMODULE plain = ::LoadLibraryW(L"fw_planted_library.dll");
        EXPECT_NE(plain, nullptr) << "the fixture: a search by name would have found it";
        if (plain != nullptr) {
            EXPECT_NE(::GetProcAddress(plain, "GetProgVersion"), nullptr);
            ::FreeLibrary(plain);
        }
    }
    ::DeleteFileW(planted.c_str());
    ::RemoveDirectoryW(folder.c_str());

    const SystemLibrary missing(L"fw-no-such-library.dll");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_EQ(missing.Find<FARPROC>("DllGetVersion"), nullptr);
}
