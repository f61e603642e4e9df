#pragma once
// Reads a fuzzer's bytes as a sequence of small typed fields. Every read succeeds: past the end
// it answers zeros and empty texts, so a harness never has to check and every input is a case.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool Empty() const { return position_ >= size_; }
    std::size_t Remaining() const { return size_ - position_; }

    std::uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }
    bool Bool() { return (Byte() & 1) != 0; }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
    std::uint32_t U32() {
        return static_cast<std::uint32_t>(U16()) | (static_cast<std::uint32_t>(U16()) << 16);
    }

    // Up to `maxBytes` raw bytes, the count taken from the input.
    std::vector<std::uint8_t> Bytes(std::size_t maxBytes) {
        const std::size_t count = std::min<std::size_t>(U16() % (maxBytes + 1), Remaining());
        std::vector<std::uint8_t> bytes(data_ + position_, data_ + position_ + count);
        position_ += count;
        return bytes;
    }

    // A UTF-16 text of up to `maxChars` characters. Each byte below 0x80 is one character, so
    // that seeds stay readable; 0xFF takes the next two bytes as any UTF-16 unit (unpaired
    // surrogates and zeros included); other bytes above 0x7F are Latin-1 letters.
    std::u16string Text(std::size_t maxChars) {
        const std::size_t count = Byte() % (maxChars + 1);
        std::u16string text;
        for (std::size_t i = 0; i < count && !Empty(); ++i) {
            const std::uint8_t b = Byte();
            text.push_back(b == 0xFF ? static_cast<char16_t>(U16()) : static_cast<char16_t>(b));
        }
        return text;
    }

    // The rest of the input as a text, read as Text reads its characters.
    std::u16string RestAsText() {
        std::u16string text;
        while (!Empty()) {
            const std::uint8_t b = Byte();
            text.push_back(b == 0xFF ? static_cast<char16_t>(U16()) : static_cast<char16_t>(b));
        }
        return text;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A property the harness checks: a violation is a finding, reported like a crash.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property violated: %s\n", file, line, what);
    std::abort();
}

}  // namespace fuzz

#define FUZZ_CHECK(condition)                             \
    do {                                                  \
        if (!(condition)) {                               \
            ::fuzz::Fail(#condition, __FILE__, __LINE__); \
        }                                                 \
    } while (false)
