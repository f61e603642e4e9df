/*
 * Builds the registry entries and the medium that an event measurement runs against, and sends the
 * message that sets it off. A LauncherEntries object keeps a copy of the user's launcher key for
 * its lifetime: Write and Add change the live key, and the destructor puts the copy back.
 * PrepareMedium works apart from it and gives a drive letter a root with a known number of files,
 * one of which the last entry from Write claims. SendVolumeArrival reports that drive to a window,
 * so entries and medium have to be in place before it is called.
 */
#include "launcher_setup.h"

#include <dbt.h>

#include <vector>

#include "child.h"
#include "fw_identity.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"
#include "support/product_settings.h"

using platform::win32::ScopedFindHandle;
using platform::win32::ScopedRegKey;

namespace bench {

namespace {

constexpr wchar_t kProductKey[] = FW_WIDE(FW_REGISTRY_ROOT);
constexpr wchar_t kBackupKey[] = L"Software\\FlinkwerkBenchBackup";

// REG_SZ data is sized in bytes with its terminating null, hence the + 1: an empty value still
// stores 2 bytes.
void PutText(HKEY key, const wchar_t* name, const std::wstring& value) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Pads with zeros on the left: Digits(7, 4) gives "0007". A number wider than `width` is kept
// whole, so Digits(12345, 4) gives "12345".
std::wstring Digits(int value, int width) {
    std::wstring text = std::to_wstring(value);
    return std::wstring(text.size() < static_cast<std::size_t>(width) ? width - text.size() : 0,
                        L'0') +
           text;
}

// The names in the root of the medium, folders left out.
std::vector<std::wstring> NamesIn(const std::wstring& root) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    ScopedFindHandle find(::FindFirstFileW((root + L"*").c_str(), &found));
    // A failed search and a root without files give the same empty list, so PrepareMedium treats
    // them alike.
    if (!find) {
        return names;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            names.emplace_back(found.cFileName);
        }
    } while (::FindNextFileW(find.Get(), &found));
    return names;
}

bool MakeFile(const std::wstring& path) {
    platform::win32::ScopedKernelHandle file(::CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

}  // namespace

LauncherEntries::LauncherEntries() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kBackupKey);
    saved_ = e2e::CopyUserTree(kProductKey, kBackupKey);
}

// The live key goes as a whole before the copy comes back, so that bench entries the copy lacks do
// not survive the restore. When nothing was saved, the key stays deleted.
LauncherEntries::~LauncherEntries() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kProductKey);
    if (saved_) {
        e2e::CopyUserTree(kBackupKey, kProductKey);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, kBackupKey);
    }
}

bool LauncherEntries::Add(const std::wstring& key, const std::wstring& prog,
                          const std::wstring& files, const std::wstring& devs) {
    HKEY rawEntry = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kProductKey) + L"\\" + key).c_str(), 0,
                          nullptr, 0, KEY_ALL_ACCESS, nullptr, &rawEntry,
                          nullptr) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey entry(rawEntry);
    PutText(entry.Get(), L"Name", L"Bench " + key);
    PutText(entry.Get(), L"Prog", prog);
    PutText(entry.Get(), L"Files", files);
    PutText(entry.Get(), L"Devs", devs);
    const DWORD active = 1;
    ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&active),
                     sizeof active);
    return true;
}

bool LauncherEntries::Write(int count, int elements) {
    // The profile (language selection) stays; only the entries are replaced.
    HKEY rawRoot = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &rawRoot, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    ScopedRegKey root(rawRoot);
    // Names are collected first and deleted afterwards: deleting a subkey during the enumeration
    // would shift the indexes and make it skip keys.
    std::vector<std::wstring> old;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites this with the length of the name found, so it is set anew for each
        // key. Key names have at most 255 characters, which fit with their null.
        DWORD length = 256;
        if (::RegEnumKeyExW(root.Get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        // The prefix covers the numbered keys, those from Add that follow the naming rule, and
        // kTargetClass. Subkeys with other names are left alone.
        if (wcsncmp(name, L"FwBench", 7) == 0) {
            old.emplace_back(name);
        }
    }
    for (const std::wstring& key : old) {
        ::RegDeleteTreeW(root.Get(), key.c_str());
    }
    for (int e = 0; e < count; ++e) {
        // The last entry takes the target's class as its key instead of a number: a count of 3
        // gives FwBench0000, FwBench0001 and FwBenchTarget.
        const bool claims = e + 1 == count;
        std::wstring key = L"FwBench" + Digits(e, 4);
        if (claims) {
            key = kTargetClass;
        }
        HKEY rawEntry = nullptr;
        if (::RegCreateKeyExW(root.Get(), key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &rawEntry, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        ScopedRegKey entry(rawEntry);
        std::wstring files;
        // Entry 0 with one element gets "<1>e0000x0a*.zz<|>e0000x0b*.zz;" when it is not the last.
        // In the claiming entry the final element ends in "<|>*.abc;" instead. The medium holds
        // only .dat files besides the claimed one, so the .zz patterns find nothing.
        for (int element = 0; element < elements; ++element) {
            const std::wstring stem = L"e" + Digits(e, 4) + L"x" + std::to_wstring(element);
            files += L"<1>" + stem + L"a*.zz<|>";
            files += claims && element + 1 == elements ? std::wstring(L"*.abc") : stem + L"b*.zz";
            files += L";";
        }
        PutText(entry.Get(), L"Name", L"Bench " + key);
        PutText(entry.Get(), L"Prog", L"bench-target-is-running.exe");
        PutText(entry.Get(), L"Files", files);
        PutText(entry.Get(), L"Devs", L"");
        const DWORD active = 1;
        ::RegSetValueExW(entry.Get(), L"Activ", 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&active), sizeof active);
    }
    return true;
}

bool PrepareMedium(const std::wstring& drive, int files) {
    const std::wstring root = drive + L"\\";
    if (::GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const std::wstring folder = BuildFolder() + L"..\\bench-medium-" + drive.substr(0, 1);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        ::DefineDosDeviceW(0, drive.c_str(), folder.c_str());
    }
    // This second look stands in for checking the two calls above: if the folder or the mapping
    // could not be made, the root is still out of reach. A folder that already exists makes
    // CreateDirectoryW fail too, but does no harm.
    if (::GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    std::vector<std::wstring> names = NamesIn(root);
    // A medium that already fits is kept, which spares making up to thousands of files again. Only
    // the count and the shape of the names are compared: "F00000.dat" has 1 + 5 + 4 = 10
    // characters.
    bool exact = names.size() == static_cast<std::size_t>(files);
    for (const std::wstring& name : names) {
        exact = exact && (name == kClaimedFile || (name.size() == 10 && name[0] == L'F'));
    }
    if (exact) {
        return true;
    }
    // Every file listed in the root is deleted, whoever put it there, so `drive` must be a letter
    // set aside for the bench.
    for (const std::wstring& name : names) {
        ::DeleteFileW((root + name).c_str());
    }
    // The claimed file is one of the count: 100 files are F00000.dat to F00098.dat and
    // claimed.abc.
    for (int i = 0; i + 1 < files; ++i) {
        if (!MakeFile(root + L"F" + Digits(i, 5) + L".dat")) {
            return false;
        }
    }
    return MakeFile(root + kClaimedFile);
}

bool SendVolumeArrival(HWND agent, const std::wstring& drive, DWORD milliseconds) {
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // One bit for each drive, with A as bit 0: "M:" gives 1 << 12. The letter must be upper case
    // for the subtraction to hold.
    volume.dbcv_unitmask = 1u << (drive[0] - L'A');
    volume.dbcv_flags = DBTF_MEDIA;
    DWORD_PTR result = 0;
    // A nonzero return means that the window procedure returned in time; what it answered lands in
    // `result` and is not looked at.
    return ::SendMessageTimeoutW(agent, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                                 reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL, milliseconds,
                                 &result) != 0;
}

}  // namespace bench
