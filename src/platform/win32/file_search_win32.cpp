/*
 * Runs a wildcard search as an enumeration object. The system delivers the first match while
 * opening the search, so Find hands that match to the enumeration, which returns it from the first
 * Next and asks the system only from the second call on.
 */
#include "platform/win32/file_search_win32.h"

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

namespace platform {
namespace {

FoundFile ToFound(const WIN32_FIND_DATAW& data) {
    return FoundFile{win32::U16(data.cFileName), win32::U16(data.cAlternateFileName),
                     data.dwFileAttributes};
}

class Win32FileEnumeration final : public IFileEnumeration {
public:
    Win32FileEnumeration(win32::ScopedFindHandle find, const WIN32_FIND_DATAW& first)
        : find_(std::move(find)), current_(ToFound(first)) {}

    // False means that FindNextFileW gave nothing more, whether at the end or on an error; `found`
    // is then left untouched.
    bool Next(FoundFile* found) override {
        if (!haveCurrent_) {
            WIN32_FIND_DATAW data{};
            if (!::FindNextFileW(find_.Get(), &data)) {
                return false;
            }
            current_ = ToFound(data);
        }
        haveCurrent_ = false;
        *found = std::move(current_);
        return true;
    }

private:
    win32::ScopedFindHandle find_;
    FoundFile current_;
    bool haveCurrent_ = true;
};

}  // namespace

std::unique_ptr<IFileEnumeration> Win32FileSearch::Find(std::u16string_view pattern,
                                                        Status* error) {
    const std::wstring path = win32::WString(pattern);
    WIN32_FIND_DATAW data{};
    win32::ScopedFindHandle find(::FindFirstFileW(path.c_str(), &data));
    // A pattern without a match also ends here, with the system's error code in `error`.
    if (!find) {
        *error = static_cast<Status>(::GetLastError());
        return nullptr;
    }
    *error = kSuccess;
    return std::make_unique<Win32FileEnumeration>(std::move(find), data);
}

}  // namespace platform
