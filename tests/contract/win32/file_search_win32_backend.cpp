/*
 * Runs the file search contract against real folders on disk. The rig makes a scratch folder in
 * its constructor, and the tests fill it through AddFile and AddFolder, which note each path they
 * made. The destructor works back through those notes, so anything put into the folder by another
 * way would keep it from being removed.
 */
#include "contract/file_search_contract.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/win32.h"

#include <string>
#include <vector>

namespace {

using platform::win32::W;

// Wine's ntdll exports wine_get_version and the Windows one does not, so finding the export tells
// the two apart.
bool RunningOnWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A scratch folder below the temporary folder, removed with everything in it at the end.
struct Win32FileSearchRig final : FileSearchRig {
    Win32FileSearchRig() {
        static int counter = 0;
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps parallel test programs apart and the counter keeps rigs within one
        // program apart: the second rig of process 4711 gets "fw_filesearch_4711_2\".
        root = platform::win32::U16(temp) + u"fw_filesearch_" + Number(::GetCurrentProcessId()) +
               u"_" + Number(++counter) + u"\\";
        ::CreateDirectoryW(W(root), nullptr);
    }
    ~Win32FileSearchRig() override {
        // Going backwards removes a folder's contents before the folder itself, as
        // RemoveDirectoryW takes only empty ones. The attributes are reset first because
        // DeleteFileW refuses a read-only file.
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            ::SetFileAttributesW(W(it->first), FILE_ATTRIBUTE_NORMAL);
            if (it->second) {
                ::RemoveDirectoryW(W(it->first));
            } else {
                ::DeleteFileW(W(it->first));
            }
        }
        ::RemoveDirectoryW(W(root));
    }

    static std::u16string Number(unsigned long value) {
        const std::wstring text = std::to_wstring(value);
        // The text holds only digits, so copying it unit by unit from wchar_t to char16_t loses
        // nothing.
        return std::u16string(text.begin(), text.end());
    }

    platform::IFileSearch& Search() override { return search; }
    std::u16string Root() override { return root; }
    void AddFile(std::u16string_view name, std::u16string_view, std::uint32_t attributes) override {
        const std::u16string path = root + std::u16string(name);
        // CREATE_NEW fails if the name is already there, so adding a file twice shows up as a
        // failed assertion and only the first one is noted for removal.
        HANDLE file = ::CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ::CloseHandle(file);
        created.emplace_back(path, false);
        if (attributes != platform::fileattr::kArchive) {
            ::SetFileAttributesW(W(path), attributes);
        }
    }
    void AddFolder(std::u16string_view name) override {
        const std::u16string path = root + std::u16string(name);
        ASSERT_TRUE(::CreateDirectoryW(W(path), nullptr));
        created.emplace_back(path, true);
    }
    bool MayMakeShortNames() override { return true; }
    bool IsWine() override { return RunningOnWine(); }

    std::u16string root;
    std::vector<std::pair<std::u16string, bool>> created;  // path, is a folder
    platform::Win32FileSearch search;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, FileSearchContract,
                         ::testing::Values(FileSearchBackend{
                             "Win32", [] { return std::make_unique<Win32FileSearchRig>(); }}),
                         FileSearchBackendName);
