#pragma once
// The thread-object library's error: a kernel object that the program cannot do without could not
// be obtained. Nothing inside the program handles it; the entry point shows its text and ends
// the process.
#include <cstdint>
#include <exception>
#include <string>

class CMclError : public std::exception {
public:
    CMclError(std::uint32_t status, int line, std::u16string text);

    std::uint32_t Status() const { return status_; }
    int Line() const { return line_; }
    // The text to show, for example
    // "CMcl Library Win32 Error 0x00000005(5) at ..\COMBIB\MCL\CMclEvent line 65\n".
    const std::u16string& Text() const { return text_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::uint32_t status_;
    int line_;
    std::u16string text_;
    std::string narrow_;
};

namespace mcl {
// Where the error was raised: the library's event source, at the unnamed event of an event
// object's construction or at the named stop event.
inline constexpr int kLineUnnamedEvent = 23;
inline constexpr int kLineStopEvent = 65;

// The error's text: the status in eight lower-case hexadecimal digits and as signed decimal,
// the library's source name and the line, ended by a line feed.
std::u16string FormatMclError(std::uint32_t status, int line);
}  // namespace mcl

// Raises CMclError for the Win32 status at the given line; does not return.
[[noreturn]] void RaiseMclError(std::uint32_t status, int line);
