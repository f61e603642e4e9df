/*
 * Finds a process in Linux's /proc by its command line and adds up one counter over its threads.
 * VoluntarySwitches first checks that /proc can be reached, then walks the numbered folders until
 * a command line fits, and last walks that process's task folder. ForEachNumber does both walks,
 * and its callback returns false to end one early. The sum is a running total, so a rate needs the
 * difference of two calls.
 */
#include "wakeups.h"

#include <cwctype>
#include <string_view>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

using platform::win32::ScopedFindHandle;
using platform::win32::ScopedKernelHandle;

namespace bench {

namespace {

constexpr wchar_t kProc[] = L"Z:\\proc\\";

std::string ReadAll(const std::wstring& path) {
    ScopedKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    std::string text;
    // A process or thread can end between being listed and being read; the empty text then adds 0
    // to the sum.
    if (!file) {
        return text;
    }
    char buffer[4096];
    DWORD read = 0;
    // Read piece by piece to the end, because files in /proc report a size of 0.
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    return text;
}

// The folder names below Z:\proc that are process numbers.
template <typename Visit>
void ForEachNumber(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW found;
    ScopedFindHandle find(::FindFirstFileW((folder + L"*").c_str(), &found));
    if (!find) {
        return;
    }
    do {
        const std::wstring_view name = found.cFileName;
        // The first character decides, which leaves out ".", ".." and names such as "self".
        if (!name.empty() && std::iswdigit(name[0])) {
            if (!visit(std::wstring(name))) {
                return;
            }
        }
    } while (::FindNextFileW(find.Get(), &found));
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// `field` has to carry its own line start and colon, as "nonvoluntary_ctxt_switches:" contains the
// name as well. From "\nvoluntary_ctxt_switches:\t42" atoll skips the tab and gives 42; a missing
// field gives 0.
long long CountIn(const std::string& status, std::string_view field) {
    const std::size_t at = status.find(field);
    return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + field.size());
}

}  // namespace

std::optional<long long> VoluntarySwitches(const std::wstring& programPath) {
    if (::GetFileAttributesW(L"Z:\\proc\\self") == INVALID_FILE_ATTRIBUTES) {
        return std::nullopt;
    }
    std::string path;
    for (wchar_t c : programPath) {
        path += static_cast<char>(c < 0x80 ? c : '?');
    }
    std::wstring process;
    ForEachNumber(kProc, [&](const std::wstring& number) {
        // Comparing only the start leaves the arguments after the program path out of it, and
        // ignoring case suits Windows paths. The first process that fits ends the walk.
        if (StartsWithIgnoringCase(ReadAll(kProc + number + L"\\cmdline"), path)) {
            process = number;
            return false;
        }
        return true;
    });
    if (process.empty()) {
        return std::nullopt;
    }
    long long switches = 0;
    const std::wstring tasks = kProc + process + L"\\task\\";
    ForEachNumber(tasks, [&](const std::wstring& thread) {
        switches += CountIn(ReadAll(tasks + thread + L"\\status"), "\nvoluntary_ctxt_switches:");
        return true;
    });
    return switches;
}

}  // namespace bench
