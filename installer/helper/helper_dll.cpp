// The installers' helper, one small DLL for both: prg517u.msi carries it in its Binary table and
// Windows Installer loads it from there for its custom action; prg517u-setup.exe carries it in
// its plug-in folder and calls the same code through NSIS's System plug-in. Nothing of it is
// installed. It rules on the program folder and protects one that the administrator chose
// outside the program files folder, gives the automatic start's command, stops a running agent,
// removes the uninstalling user's settings and starts the installed agent through the desktop's
// shell, so that the two installers do all that the same way, and neither needs to run the
// installed agent with its rights.
#include "platform/win32/win32.h"

// The shell's headers after OLE's and shellapi.h: shldisp.h declares a method named as
// shellapi.h's ShellExecute macro, so that both must see the same macro.
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <aclapi.h>
#include <exdisp.h>
#include <msi.h>
#include <msiquery.h>
#include <sddl.h>
#include <servprov.h>
#include <shldisp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "fw_identity.h"
#include "helper/install_folder.h"
#include "helper/stop_agent.h"

namespace {

// The agent's own names. They are plain names, so they are those of the logon that the helper
// runs in.
constexpr wchar_t kWindowClass[] = FW_WIDE(FW_WINDOW_CLASS);
constexpr wchar_t kMutexName[] = FW_WIDE(FW_MUTEX);
constexpr wchar_t kStopEventName[] = FW_WIDE(FW_STOP_EVENT);

struct KernelHandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, KernelHandleCloser>;

struct FindHandleCloser {
    void operator()(HANDLE handle) const { ::FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindHandleCloser>;

// The first entry of a folder's listing, and the listing to go on with; empty when the folder
// cannot be listed.
FindHandle FindFirst(const std::wstring& folder, WIN32_FIND_DATAW& found) {
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &found);
    return FindHandle(find != INVALID_HANDLE_VALUE ? find : nullptr);
}

struct RegKeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};
using RegKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegKeyCloser>;

// A Windows Installer handle (a number, not a pointer), closed when it goes.
class MsiRecord {
public:
    explicit MsiRecord(MSIHANDLE handle) : handle_(handle) {}
    MsiRecord(const MsiRecord&) = delete;
    MsiRecord& operator=(const MsiRecord&) = delete;
    ~MsiRecord() {
        if (handle_ != 0) {
            ::MsiCloseHandle(handle_);
        }
    }
    MSIHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

private:
    MSIHANDLE handle_;
};

// One COM interface pointer, released when it goes.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }
    void Reset() {
        if (pointer_ != nullptr) {
            pointer_->Release();
            pointer_ = nullptr;
        }
    }
    // For a call that hands out the interface.
    Interface** Put() {
        Reset();
        return &pointer_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    Interface* pointer_ = nullptr;
};

// COM for this thread, as long as the object lives; undone only when this call did it.
class ComApartment {
public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    // A thread that is already in another apartment can still make the calls below.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

class Bstr {
public:
    explicit Bstr(const wchar_t* text) : text_(::SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { ::SysFreeString(text_); }
    BSTR get() const { return text_; }

private:
    BSTR text_;
};

// The interfaces of the shell's start, spelled out: MinGW's import library carries not all of
// them.
constexpr GUID kClsidShellWindows = {
    0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
constexpr GUID kIidShellWindows = {
    0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr GUID kIidServiceProvider = {
    0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
constexpr GUID kSidTopLevelBrowser = {
    0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};
constexpr GUID kIidShellBrowser = {
    0x000214E2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidShellFolderViewDual = {
    0xE7A1AF80, 0x4D96, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr GUID kIidShellDispatch2 = {
    0xA4C6892C, 0x3BA9, 0x11D2, {0x9D, 0xEA, 0x00, 0xC0, 0x4F, 0xB1, 0x61, 0x62}};

// Asks the shell of the logged-on user to start `program`: the desktop window through
// IShellWindows, its folder view, and IShellDispatch2::ShellExecute of the shell object. The
// program then runs as the shell runs: as the user with the user's normal rights, not with the
// rights of an elevated installer, and not as its child. False when there is no shell to ask.
bool StartThroughShell(const wchar_t* program) {
    const ComApartment apartment;
    if (!apartment.Usable()) {
        return false;
    }
    ComPtr<IShellWindows> windows;
    if (FAILED(::CoCreateInstance(kClsidShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  kIidShellWindows, windows.PutVoid()))) {
        return false;
    }
    VARIANT desktop;
    ::VariantInit(&desktop);
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    VARIANT none;
    ::VariantInit(&none);
    long window = 0;
    ComPtr<IDispatch> found;
    // S_FALSE, with no object, when there is no desktop window.
    if (windows->FindWindowSW(&desktop, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              found.Put()) != S_OK ||
        !found) {
        return false;
    }
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    ComPtr<IShellDispatch2> shell;
    if (FAILED(found->QueryInterface(kIidServiceProvider, services.PutVoid())) ||
        FAILED(services->QueryService(kSidTopLevelBrowser, kIidShellBrowser, browser.PutVoid())) ||
        FAILED(browser->QueryActiveShellView(view.Put())) || !view ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, kIidDispatch, background.PutVoid())) ||
        FAILED(background->QueryInterface(kIidShellFolderViewDual, folderView.PutVoid())) ||
        FAILED(folderView->get_Application(application.Put())) || !application ||
        FAILED(application->QueryInterface(kIidShellDispatch2, shell.PutVoid()))) {
        return false;
    }
    const Bstr file(program);
    if (file.get() == nullptr) {
        return false;
    }
    VARIANT show;
    ::VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    return SUCCEEDED(shell->ShellExecute(file.get(), none, none, none, show));
}

// The agent of the logon that runs the helper. An object that this account may not open belongs
// to someone else, whom the stop event could not reach either: it counts as not there.
class LogonAgent final : public install_helper::AgentPresence {
public:
    bool Present() override {
        if (::FindWindowW(kWindowClass, nullptr) != nullptr) {
            return true;
        }
        const KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName));
        return mutex != nullptr;
    }
    void SignalStop() override {
        const KernelHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopEventName));
        if (event) {
            ::SetEvent(event.get());
        }
    }
    void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }
};

std::u16string_view View(const wchar_t* text, std::size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

install_helper::StopOutcome StopAgentOfLogon(unsigned seconds) {
    LogonAgent agent;
    return install_helper::StopRunningAgent(agent, seconds * 1000);
}

struct LocalMemoryFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};
struct TaskMemoryFreer {
    void operator()(wchar_t* memory) const { ::CoTaskMemFree(memory); }
};

// FOLDERID_ProgramFiles: for this 64-bit code the machine's own program files folder.
constexpr GUID kProgramFilesFolder = {
    0x905E63B6, 0xC1BF, 0x494E, {0xB2, 0x9C, 0x65, 0xB7, 0x32, 0xD3, 0xD2, 0x1A}};

std::wstring ProgramFilesFolder() {
    wchar_t* raw = nullptr;
    if (FAILED(::SHGetKnownFolderPath(kProgramFilesFolder, 0, nullptr, &raw))) {
        ::CoTaskMemFree(raw);
        return {};
    }
    const std::unique_ptr<wchar_t, TaskMemoryFreer> path(raw);
    return path.get();
}

// `normal` with its short names (PROGRA~1) written out: the longest part of it that exists, in
// the names the file system gives, and the rest as it is. A short name can stand for any folder
// ("Program Files Evil" too), so only its long name may be judged.
std::wstring LongForm(const std::wstring& normal) {
    std::wstring head = normal;
    std::wstring tail;
    for (;;) {
        wchar_t found[install_helper::kPathCapacity * 2] = {};
        const DWORD length =
            ::GetLongPathNameW(head.c_str(), found, sizeof found / sizeof found[0]);
        if (length > 0 && length < sizeof found / sizeof found[0]) {
            return std::wstring(found, length) + tail;
        }
        const std::size_t cut = head.find_last_of(L'\\');
        if (cut == std::wstring::npos || head.size() <= 3) {
            return normal;
        }
        tail = head.substr(cut) + tail;
        head.erase(cut < 3 ? 3 : cut);
    }
}

// The normal form of `folder` with its short names written out; nothing when it is none.
std::optional<std::wstring> LongNormalFolder(const wchar_t* folder) {
    const std::wstring_view text = folder != nullptr ? folder : L"";
    const std::optional<std::u16string> first =
        install_helper::NormalFolder(View(text.data(), text.size()));
    if (!first) {
        return std::nullopt;
    }
    const std::wstring longForm = LongForm(Wide(*first));
    const std::optional<std::u16string> normal =
        install_helper::NormalFolder(View(longForm.data(), longForm.size()));
    if (!normal) {
        return std::nullopt;
    }
    return std::wstring(Wide(*normal));
}

// `path` opened as what it is (a link is not followed), a folder too; nothing when it cannot be
// opened. Its deletion is not shared: while it is open, nobody can rename it away and put
// another file, folder or link under its name.
KernelHandle OpenAsItIs(const std::wstring& path, DWORD access) {
    const HANDLE opened = ::CreateFileW(
        path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return KernelHandle(opened != INVALID_HANDLE_VALUE ? opened : nullptr);
}

// Whether the entry `path`, listed with `attributes`, is a file of its own: no folder, no link,
// no second name of a file elsewhere (whose rights would change with it).
bool IsPlainFile(const std::wstring& path, DWORD attributes) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    const KernelHandle file = OpenAsItIs(path, FILE_READ_ATTRIBUTES);
    if (!file) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    return ::GetFileInformationByHandle(file.get(), &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
               0 &&
           info.nNumberOfLinks == 1;
}

// The path of `name` relative to the program folder, in the folder at `relative` ("" for the
// program folder itself).
std::u16string RelativePath(const std::u16string& relative, std::wstring_view name) {
    const std::u16string_view part = View(name.data(), name.size());
    return relative.empty() ? std::u16string(part) : relative + u'\\' + std::u16string(part);
}

// Adds what `folder` (at `relative` in the program folder) holds to `listed`, with what each
// entry is; of the folders in it, those that are installed folders and no link with what they
// hold too. False when a folder cannot be listed.
bool ListFolder(const std::wstring& folder, const std::u16string& relative,
                std::vector<std::pair<std::u16string, install_helper::EntryKind>>& listed) {
    WIN32_FIND_DATAW found = {};
    const FindHandle find = FindFirst(folder, found);
    if (!find) {
        return false;
    }
    std::vector<std::pair<std::wstring, std::u16string>> folders;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring path = folder + L"\\" + name;
        std::u16string at = RelativePath(relative, name);
        install_helper::EntryKind kind = install_helper::EntryKind::kOther;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            kind = install_helper::EntryKind::kOther;
        } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            kind = install_helper::EntryKind::kFolder;
            // What any other folder holds is not looked at: the folder alone is refused.
            if (install_helper::IsInstalledFolder(at)) {
                folders.emplace_back(path, at);
            }
        } else if (IsPlainFile(path, found.dwFileAttributes)) {
            kind = install_helper::EntryKind::kPlainFile;
        }
        listed.emplace_back(std::move(at), kind);
    } while (::FindNextFileW(find.get(), &found));
    for (const auto& [path, at] : folders) {
        if (!ListFolder(path, at, listed)) {
            return false;
        }
    }
    return true;
}

// What the folder holds, in all its folders. A link (a junction, a symbolic link) anywhere
// counts as other files: whoever made it could point it elsewhere after the setup protected what
// it points to; it is never followed.
install_helper::FolderContents ContentsOfFolder(const std::wstring& folder) {
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? install_helper::FolderContents::kAbsent
                   : install_helper::FolderContents::kHoldsOther;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return install_helper::FolderContents::kHoldsOther;
    }
    // The paths are kept first, so that the entries, which only view them, see paths that stay.
    std::vector<std::pair<std::u16string, install_helper::EntryKind>> listed;
    if (!ListFolder(folder, u"", listed)) {
        return install_helper::FolderContents::kHoldsOther;
    }
    std::vector<install_helper::FolderEntry> entries;
    entries.reserve(listed.size());
    for (const auto& [path, kind] : listed) {
        entries.push_back({path, kind});
    }
    return install_helper::ContentsOf(entries);
}

// The owners whom a folder above the program folder may have: the administrators, the system and
// Windows' own installer service; nobody else may rename what they own.
constexpr const wchar_t* kTrustedOwners[] = {
    L"BA", L"SY", L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};

bool IsTrustedOwner(PSID owner) {
    for (const wchar_t* text : kTrustedOwners) {
        PSID raw = nullptr;
        if (::ConvertStringSidToSidW(text, &raw)) {
            const std::unique_ptr<void, LocalMemoryFreer> trusted(raw);
            if (::EqualSid(owner, trusted.get())) {
                return true;
            }
        }
    }
    return false;
}

// Whether a folder that exists above `folder` (a normal form), below its drive's root, may be
// renamed by somebody else than the administrators: its owner may always change its rights, and
// so move the protected folder away and put one of their own in its place. What cannot be read
// counts as a user's.
bool AUserOwnsAFolderAbove(const std::wstring& folder) {
    // Wine keeps no owner of a file: it reports the logon's user for each one, whoever made it,
    // and takes no other. There nothing tells a user's folder, and none is refused.
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        return false;
    }
    for (const std::u16string& above :
         install_helper::FoldersAbove(View(folder.data(), folder.size()))) {
        const std::wstring path = Wide(above);
        if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = ::GetLastError();
            // The rest is missing too: the protection makes it, with the folder's rights.
            return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        }
        // The folder's own owner, a link's too, not that of what a link points to.
        const KernelHandle opened = OpenAsItIs(path, READ_CONTROL);
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR raw = nullptr;
        if (!opened ||
            ::GetSecurityInfo(opened.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &raw) != ERROR_SUCCESS) {
            return true;
        }
        const std::unique_ptr<void, LocalMemoryFreer> descriptor(raw);
        // A descriptor without an owner tells nothing against the folder.
        if (owner != nullptr && !IsTrustedOwner(owner)) {
            return true;
        }
    }
    return false;
}

// The ruling on `folder`, and its normal form (the folder to install to) in `normal`.
install_helper::FolderRuling RuleOnFolder(const wchar_t* folder, bool allowAnyFolder,
                                          std::wstring& normal) {
    const std::optional<std::wstring> longNormal = LongNormalFolder(folder);
    if (!longNormal) {
        return install_helper::FolderRuling::kRefuseUnusable;
    }
    normal = *longNormal;
    const std::optional<std::wstring> programFiles = LongNormalFolder(ProgramFilesFolder().c_str());
    const std::wstring root = programFiles.value_or(L"");
    const install_helper::FolderRuling ruling = install_helper::RuleOnFolder(
        View(normal.data(), normal.size()), View(root.data(), root.size()), allowAnyFolder,
        ContentsOfFolder(normal));
    return ruling == install_helper::FolderRuling::kInstallAndProtect &&
                   AUserOwnsAFolderAbove(normal)
               ? install_helper::FolderRuling::kRefuseUserParent
               : ruling;
}

// The rights of the program files folder, for a folder and all that is created in it: the
// administrators and the system may do everything, the users read and run; nothing comes from
// the folder above, and the administrators own it, so that no earlier owner keeps the right to
// change its rights.
constexpr wchar_t kProtectedFolderRights[] =
    L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// Gives every entry of `folder` (at `relative` in the program folder), and of the installed
// folders in it, `owner` and only the rights that it inherits. Each entry is held open while it
// is looked at and changed, a folder until all it holds is done too, so that it stays the plain
// file or the folder that it was found to be; anything else that has come meanwhile fails the
// protection. False when any of it failed.
bool ResetInstalledRights(const std::wstring& folder, const std::u16string& relative, PSID owner,
                          PACL inheritedOnly) {
    WIN32_FIND_DATAW found = {};
    const FindHandle find = FindFirst(folder, found);
    if (!find) {
        return false;
    }
    bool all = true;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        std::wstring entry = folder + L"\\" + found.cFileName;
        const std::u16string at = RelativePath(relative, name);
        const KernelHandle held = OpenAsItIs(entry, FILE_READ_ATTRIBUTES);
        BY_HANDLE_FILE_INFORMATION info = {};
        if (!held || !::GetFileInformationByHandle(held.get(), &info)) {
            return false;
        }
        const bool isFolder =
            (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
                FILE_ATTRIBUTE_DIRECTORY;
        const bool allowed = isFolder ? install_helper::IsInstalledFolder(at)
                                      : install_helper::IsInstalledFile(at) &&
                                            IsPlainFile(entry, found.dwFileAttributes);
        if (!allowed) {
            return false;
        }
        all = ::SetNamedSecurityInfoW(entry.data(), SE_FILE_OBJECT,
                                      OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                          UNPROTECTED_DACL_SECURITY_INFORMATION,
                                      owner, nullptr, inheritedOnly, nullptr) == ERROR_SUCCESS &&
              all;
        if (isFolder && !ResetInstalledRights(entry, at, owner, inheritedOnly)) {
            return false;
        }
    } while (::FindNextFileW(find.get(), &found));
    return all;
}

// Gives `folder` (a normal form) the rights above, making it and every missing folder above it
// with them; whatever is already in it gets the folder's rights and the administrators as owner.
// False when any of it failed.
bool ProtectFolder(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderRights,
                                                                SDDL_REVISION_1, &raw, nullptr)) {
        return false;
    }
    const std::unique_ptr<void, LocalMemoryFreer> descriptor(raw);
    PSID owner = nullptr;
    PACL rights = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor.get(), &owner, &defaulted) ||
        !::GetSecurityDescriptorDacl(descriptor.get(), &present, &rights, &defaulted) ||
        owner == nullptr || rights == nullptr) {
        return false;
    }
    // The folders above, as they are by now: none of them a user's.
    if (AUserOwnsAFolderAbove(folder)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor.get(), FALSE};
    // Every folder from the first missing one down is made with the rights.
    for (std::size_t at = folder.find(L'\\', 3);; at = folder.find(L'\\', at + 1)) {
        const std::wstring step = folder.substr(0, at);
        if (::GetFileAttributesW(step.c_str()) == INVALID_FILE_ATTRIBUTES &&
            !::CreateDirectoryW(step.c_str(), &attributes)) {
            return false;
        }
        if (at == std::wstring::npos) {
            break;
        }
    }
    // The folder itself, opened as what it is now: a link in its place is not followed but
    // refused, and while it is open its path names it, until the rights are set.
    const KernelHandle opened =
        OpenAsItIs(folder, READ_CONTROL | WRITE_DAC | WRITE_OWNER | FILE_READ_ATTRIBUTES);
    if (!opened) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(opened.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    // What it holds may have changed since the ruling: only what the ruling would still take.
    const install_helper::FolderContents contents = ContentsOfFolder(folder);
    if (contents != install_helper::FolderContents::kEmpty &&
        contents != install_helper::FolderContents::kHoldsTheAgent) {
        return false;
    }
    if (::SetSecurityInfo(opened.get(), SE_FILE_OBJECT,
                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                              PROTECTED_DACL_SECURITY_INFORMATION,
                          owner, nullptr, rights, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // What an earlier installation left: only the folder's rights, no rights of its own.
    ACL inheritedOnly = {};
    if (!::InitializeAcl(&inheritedOnly, sizeof inheritedOnly, ACL_REVISION)) {
        return false;
    }
    return ResetInstalledRights(folder, u"", owner, &inheritedOnly);
}

// The keys of the user's settings that the agent's "unregserver" removes, below
// HKEY_CURRENT_USER, in its order: each one alone and only when it has no subkeys, so that the
// launcher entries of other vendors, below the product's key, stay.
constexpr const wchar_t* kUserSettingsKeys[][2] = {
    {FW_WIDE(FW_REGISTRY_ROOT), L"Sprachen_DLLs"},
    {FW_WIDE(FW_REGISTRY_ROOT), L"Landessprache"},
    {FW_WIDE(FW_REGISTRY_ROOT), L"Settings"},
    {FW_WIDE(FW_PROFILE_ROOT), L"Sprachen_DLLs"},
    {FW_WIDE(FW_PROFILE_ROOT), L"Landessprache"},
    {FW_WIDE(FW_PROFILE_ROOT), L"Settings"},
    {FW_WIDE(FW_PROFILE_ROOT), L"Choices"},
    {FW_WIDE(FW_REGISTRY_ROOT), FW_WIDE(FW_PROFILE_VERSION)},
};
// The section of the user's remembered choices holds one subkey per choice (values only); they
// go before the section itself.
constexpr const wchar_t kChoicesPath[] = FW_WIDE(FW_PROFILE_ROOT "\\Choices");

void RemoveRememberedChoices(HKEY user) {
    HKEY raw = nullptr;
    if (::RegOpenKeyExW(user, kChoicesPath, 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) {
        return;
    }
    const RegKey choices(raw);
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name / sizeof name[0];
        if (::RegEnumKeyExW(choices.get(), index, name, &length, nullptr, nullptr, nullptr,
                            nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    for (const std::wstring& choice : names) {
        ::RegDeleteKeyW(choices.get(), choice.c_str());
    }
}

// Removes the settings of the user whom the helper runs for (the one it impersonates, in a
// custom action of the package).
void RemoveUserSettings() {
    HKEY raw = nullptr;
    if (::RegOpenCurrentUser(KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) {
        return;
    }
    const RegKey user(raw);
    RemoveRememberedChoices(user.get());
    for (const auto& [parentPath, name] : kUserSettingsKeys) {
        raw = nullptr;
        if (::RegOpenKeyExW(user.get(), parentPath, 0, KEY_ALL_ACCESS, &raw) == ERROR_SUCCESS) {
            const RegKey parent(raw);
            ::RegDeleteKeyW(parent.get(), name);
        }
    }
}

// Copies `text` into a caller's buffer of `capacity` characters; false when it does not fit.
bool CopyOut(const std::wstring& text, wchar_t* buffer, std::size_t capacity) {
    if (buffer == nullptr || text.size() >= capacity) {
        return false;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return true;
}

// A property of the running installation; empty when it is not there or too long.
std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    wchar_t value[MAX_PATH + 1] = {};
    DWORD length = sizeof value / sizeof value[0];
    if (::MsiGetPropertyW(install, name, value, &length) != ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(value, length);
}

// A line in the installation's log; an error is also shown when the installation has a UI.
void Report(MSIHANDLE install, INSTALLMESSAGE kind, const wchar_t* text) {
    const MsiRecord record(::MsiCreateRecord(1));
    if (!record) {
        return;
    }
    // The text goes in as a field, not as the template, so that brackets in it stay as they are.
    ::MsiRecordSetStringW(record.get(), 0, L"[1]");
    ::MsiRecordSetStringW(record.get(), 1, text);
    ::MsiProcessMessage(install, kind, record.get());
}

// A text of the package for the log and, on an error, for the user.
void ReportRuling(MSIHANDLE install, install_helper::FolderRuling ruling,
                  const std::wstring& folder) {
    const std::wstring programFiles = ProgramFilesFolder();
    std::wstring text;
    switch (ruling) {
        case install_helper::FolderRuling::kInstall:
            return;
        case install_helper::FolderRuling::kInstallAndProtect:
            text = FW_WIDE(FW_PRODUCT_NAME) L": ALLOWANYFOLDER=1: " + folder +
                   L" gets the rights of the program files folder before any file is installed.";
            Report(install, INSTALLMESSAGE_INFO, text.c_str());
            return;
        case install_helper::FolderRuling::kRefuseOutside:
            text = L"INSTALLDIR=" + folder + L" is not below " + programFiles +
                   L", which only administrators may change; nothing was changed. Install below "
                   L"it, or give ALLOWANYFOLDER=1 as well: the folder then gets the rights of the "
                   L"program files folder.";
            break;
        case install_helper::FolderRuling::kRefuseUnusable:
            text = L"INSTALLDIR=" + folder +
                   L" is no full path of a folder on a drive that the installed files fit in; "
                   L"nothing was changed.";
            break;
        case install_helper::FolderRuling::kRefuseOccupied:
            text = L"INSTALLDIR=" + folder +
                   L" holds other files, a link or other programs, whose rights ALLOWANYFOLDER=1 "
                   L"would replace; nothing was changed. Give a new or empty folder.";
            break;
        case install_helper::FolderRuling::kRefuseUserParent:
            text = L"INSTALLDIR=" + folder +
                   L" lies in a folder that a user owns, who could move it away and put another "
                   L"in its place; nothing was changed. Give a folder whose folders above are "
                   L"owned by the administrators.";
            break;
    }
    Report(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text.c_str());
}

}  // namespace

// The package's ruling on INSTALLDIR, before anything is changed (an immediate custom action
// after the folders are resolved, at a first installation): below the program files folder, or
// elsewhere only with ALLOWANYFOLDER=1, when the folder is then protected by
// ProtectInstallFolder (whose data this sets). A refusal ends the installation with 1603.
extern "C" __declspec(dllexport) UINT __stdcall CheckInstallFolder(MSIHANDLE install) {
    const std::wstring given = Property(install, L"INSTALLDIR");
    const bool allowAnyFolder = Property(install, L"ALLOWANYFOLDER") == L"1";
    std::wstring normal;
    const install_helper::FolderRuling ruling = RuleOnFolder(given.c_str(), allowAnyFolder, normal);
    ReportRuling(install, ruling, normal.empty() ? given : normal);
    switch (ruling) {
        case install_helper::FolderRuling::kInstallAndProtect:
            if (::MsiSetPropertyW(install, L"ProtectInstallFolder", normal.c_str()) !=
                ERROR_SUCCESS) {
                return ERROR_INSTALL_FAILURE;
            }
            [[fallthrough]];
        case install_helper::FolderRuling::kInstall:
            // The folder as judged is the folder installed to: the long names, no "..".
            if (normal + L"\\" != given) {
                ::MsiSetTargetPathW(install, L"INSTALLDIR", (normal + L"\\").c_str());
            }
            return ERROR_SUCCESS;
        default:
            return ERROR_INSTALL_FAILURE;
    }
}

// The package's protection of a folder outside the program files folder (a deferred custom
// action as the local system, before the folders are made): its data is the folder.
extern "C" __declspec(dllexport) UINT __stdcall ProtectInstallFolder(MSIHANDLE install) {
    const std::wstring folder = Property(install, L"CustomActionData");
    const std::optional<std::wstring> normal = LongNormalFolder(folder.c_str());
    if (normal && ProtectFolder(*normal)) {
        return ERROR_SUCCESS;
    }
    const std::wstring text = L"The rights of " + folder +
                              L" could not be set to those of the program files folder; the "
                              L"installation is undone.";
    Report(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text.c_str());
    return ERROR_INSTALL_FAILURE;
}

// The automatic start's command for the package's Run value (AUTOSTARTCOMMAND), from the
// resolved INSTALLDIR: exactly what the agent's "regserver" writes.
extern "C" __declspec(dllexport) UINT __stdcall SetAutostartCommand(MSIHANDLE install) {
    const std::wstring folder = Property(install, L"INSTALLDIR");
    if (folder.empty()) {
        return ERROR_INSTALL_FAILURE;
    }
    const std::wstring agent = folder + Wide(install_helper::kAgentFileName);
    const std::u16string command =
        install_helper::AutostartCommand(View(agent.data(), agent.size()));
    return ::MsiSetPropertyW(install, L"AUTOSTARTCOMMAND", Wide(command)) == ERROR_SUCCESS
               ? ERROR_SUCCESS
               : ERROR_INSTALL_FAILURE;
}

// The package's removal of the user's settings (a deferred custom action as the removing user).
extern "C" __declspec(dllexport) UINT __stdcall RemoveUserSettings(MSIHANDLE) {
    RemoveUserSettings();
    return ERROR_SUCCESS;
}

// The Windows Installer package's custom action. Runs before Windows Installer checks for files
// in use: an agent of the installing logon is stopped, so that its files are replaced or removed
// at once. A failure here ends the installation before anything was changed, with msiexec's exit
// code 1603.
extern "C" __declspec(dllexport) UINT __stdcall StopAgent(MSIHANDLE install) {
    const std::wstring wait = Property(install, L"AGENTSTOPWAIT");
    const unsigned seconds = install_helper::StopWaitSeconds(View(wait.data(), wait.size()));
    switch (StopAgentOfLogon(seconds)) {
        case install_helper::StopOutcome::NotRunning:
            Report(install, INSTALLMESSAGE_INFO,
                   FW_WIDE(FW_PRODUCT_NAME) L": no agent runs in this logon.");
            return ERROR_SUCCESS;
        case install_helper::StopOutcome::Stopped:
            Report(install, INSTALLMESSAGE_INFO,
                   FW_WIDE(FW_PRODUCT_NAME) L": the running agent of this logon has stopped.");
            return ERROR_SUCCESS;
        case install_helper::StopOutcome::StillRunning:
            break;
    }
    wchar_t text[256] = {};
    ::wsprintfW(text,
                L"The running " FW_WIDE(FW_PRODUCT_NAME) L" did not stop within %u seconds; nothing was "
                L"changed. End the process prg517u.exe of this logon and run the installation "
                L"again.",
                seconds);
    Report(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text);
    return ERROR_INSTALL_FAILURE;
}

// The setup program's stop of a running agent, through NSIS's System plug-in:
//   FwStopAgent(the text of /AGENTSTOPWAIT= or "")
// gives a StopOutcome's number: 0 none ran, 1 it stopped, 2 it is still there.
extern "C" __declspec(dllexport) int __stdcall FwStopAgent(const wchar_t* waitText) {
    const std::wstring_view text = waitText != nullptr ? waitText : L"";
    const unsigned seconds = install_helper::StopWaitSeconds(View(text.data(), text.size()));
    return static_cast<int>(StopAgentOfLogon(seconds));
}

// The setup program's ruling on its folder:
//   FwCheckInstallFolder(folder, 1 when /ALLOWANYFOLDER was given, buffer of at least 260)
// gives a FolderRuling's number and, for a usable folder, its normal form (the folder to install
// to) in the buffer; for an unusable one the buffer is empty.
extern "C" __declspec(dllexport) int __stdcall FwCheckInstallFolder(const wchar_t* folder,
                                                                    int allowAnyFolder,
                                                                    wchar_t* normalOut) {
    std::wstring normal;
    const install_helper::FolderRuling ruling = RuleOnFolder(folder, allowAnyFolder != 0, normal);
    if (!CopyOut(normal, normalOut, install_helper::kPathCapacity)) {
        CopyOut(L"", normalOut, install_helper::kPathCapacity);
    }
    return static_cast<int>(ruling);
}

// The setup program's protection of a folder that FwCheckInstallFolder ruled kInstallAndProtect:
// 1 when it has the rights of the program files folder, 0 when they could not be set.
extern "C" __declspec(dllexport) int __stdcall FwProtectFolder(const wchar_t* folder) {
    const std::optional<std::wstring> normal = LongNormalFolder(folder);
    return normal && ProtectFolder(*normal) ? 1 : 0;
}

// The setup program's automatic start: the command for the Run value of the agent's program at
// `agentPath`, in a buffer of at least 264 characters; 0 when it does not fit.
extern "C" __declspec(dllexport) int __stdcall FwAutostartCommand(const wchar_t* agentPath,
                                                                  wchar_t* commandOut) {
    const std::wstring_view path = agentPath != nullptr ? agentPath : L"";
    if (path.empty() || path.size() >= install_helper::kPathCapacity) {
        return 0;
    }
    const std::u16string command = install_helper::AutostartCommand(View(path.data(), path.size()));
    return CopyOut(Wide(command), commandOut, install_helper::kPathCapacity + 4) ? 1 : 0;
}

// The setup program's removal of the uninstalling user's settings.
extern "C" __declspec(dllexport) void __stdcall FwRemoveUserSettings() {
    RemoveUserSettings();
}

// The setup program's start of the installed agent: 1 when the desktop's shell took it over, 0
// when there is no shell to ask (an installation as the local system, a session without a
// desktop); the agent then starts at the user's next logon.
extern "C" __declspec(dllexport) int __stdcall FwStartThroughShell(const wchar_t* program) {
    if (program == nullptr || *program == L'\0') {
        return 0;
    }
    return StartThroughShell(program) ? 1 : 0;
}
