/*
 * Writes text to a console, or bytes to whatever the stream leads to, in pieces until all is out.
 * A caller asks IsConsole first to choose between the two, since WriteConsoleW fails on a file or
 * pipe. Either write may stop with false after part of the output has already gone out.
 */
#include "platform/win32/console_win32.h"

#include <algorithm>

namespace platform {
namespace {

// Consoles of older systems refuse very large writes; pieces of this size always pass.
constexpr std::size_t kPieceChars = 8192;

}  // namespace

Win32StandardStream::Win32StandardStream(DWORD which) : handle_(::GetStdHandle(which)) {}

bool Win32StandardStream::IsConsole() {
    DWORD mode = 0;
    // The null device is a character device too, but has no console mode.
    return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle_) == FILE_TYPE_CHAR && ::GetConsoleMode(handle_, &mode) != FALSE;
}

bool Win32StandardStream::WriteConsoleText(std::u16string_view text) {
    while (!text.empty()) {
        std::size_t piece = std::min(text.size(), kPieceChars);
        // Never split a surrogate pair between two writes.
        if (piece < text.size() && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) {
            // With a high surrogate at index 8191 the piece shrinks to 8191 characters, and the
            // pair opens the next write whole.
            --piece;
        }
        DWORD written = 0;
        if (!::WriteConsoleW(handle_, text.data(), static_cast<DWORD>(piece), &written, nullptr) ||
            written == 0) {
            // A write that succeeds with nothing written counts as a failure; otherwise the loop
            // would never end.
            return false;
        }
        text.remove_prefix(std::min<std::size_t>(written, piece));
    }
    return true;
}

bool Win32StandardStream::WriteBytes(std::string_view bytes) {
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    while (!bytes.empty()) {
        // At most 1 MiB at a time, which also keeps the size within a DWORD.
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(handle_, bytes.data(), piece, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace platform
