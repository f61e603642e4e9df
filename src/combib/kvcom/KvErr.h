#pragma once
// The common library's error object: a routine that can fail returns one, holding an entry per
// failure; an object without entries means success. Entries are never shown or stored.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CKvErr {
public:
    CKvErr() = default;
    CKvErr(CKvErr&&) noexcept = default;
    CKvErr& operator=(CKvErr&&) noexcept = default;
    CKvErr(const CKvErr&) = delete;
    CKvErr& operator=(const CKvErr&) = delete;
    virtual ~CKvErr() = default;

    // True while no entry has been added.
    virtual bool IsOk() const { return entries_ == nullptr; }

    // Appends one entry. `sourcePath` is the reporting source file's path; only its file name
    // without extension is kept. The low 16 bits of `line` are kept. A null message is empty.
    // The 8-bit form is text in the ANSI code page.
    void AddEntry(std::u16string_view sourcePath, int line, const char* message);
    void AddEntry(std::u16string_view sourcePath, int line, const char16_t* message);

    std::size_t Count() const { return entries_ ? entries_->lines.size() : 0; }
    const std::u16string& Module(std::size_t i) const { return entries_->modules.at(i); }
    std::uint16_t Line(std::size_t i) const { return entries_->lines.at(i); }
    const std::u16string& Message(std::size_t i) const { return entries_->messages.at(i); }

private:
    // Three parallel arrays of equal length, created together with the first entry.
    struct Entries {
        std::vector<std::u16string> modules;
        std::vector<std::uint16_t> lines;
        std::vector<std::u16string> messages;
    };

    void Append(std::u16string_view sourcePath, int line, std::u16string message);

    std::unique_ptr<Entries> entries_;
};

// Helpers of AddEntry, exposed for their own tests.
namespace kvcom {
// CR LF -> CR CR, then LF -> CR LF, then CR CR -> CR LF (each replace-all, left to right).
std::u16string NormaliseLineEnds(std::u16string text);
// File name after the last backslash, cut before its last dot.
std::u16string ModuleNameOf(std::u16string_view sourcePath);
}  // namespace kvcom
