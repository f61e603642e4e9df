/*
 * Builds the document piece by piece in one string. Keys and values first pass through
 * BeforeValue, which sets commas and line breaks from two pieces of state: a stack with one flag
 * for each open bracket, and a mark that a key has just been written. The caller must pair each
 * Begin with its End and follow each Key with one value, since neither is checked.
 */
#include "check/JsonWriter.h"

namespace check {
namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void Escape(std::u16string& out, char16_t c) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kHex[(c >> shift) & 0xF]);
    }
}

}  // namespace

void CJsonWriter::NewLine() {
    text_.push_back(u'\n');
    text_.append(hasMembers_.size() * 2, u' ');
}

// After a key the value stays on the same line. Otherwise the first member gets only a line break
// and later ones a comma before it; at the top level nothing is added.
void CJsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasMembers_.empty()) {
        if (hasMembers_.back()) {
            text_.push_back(u',');
        }
        hasMembers_.back() = true;
        NewLine();
    }
}

void CJsonWriter::Open(char16_t bracket) {
    // This must precede the push, so that the comma and the flag belong to the enclosing
    // container.
    BeforeValue();
    text_.push_back(bracket);
    hasMembers_.push_back(false);
}

void CJsonWriter::Close(char16_t bracket) {
    if (hasMembers_.empty()) {
        return;
    }
    const bool any = hasMembers_.back();
    // Popping before NewLine indents the bracket like the line that opened it; an empty container
    // closes at once, as "[]".
    hasMembers_.pop_back();
    if (any) {
        NewLine();
    }
    text_.push_back(bracket);
}

void CJsonWriter::BeginObject() {
    Open(u'{');
}
void CJsonWriter::EndObject() {
    Close(u'}');
}
void CJsonWriter::BeginArray() {
    Open(u'[');
}
void CJsonWriter::EndArray() {
    Close(u']');
}

void CJsonWriter::Key(std::u16string_view name) {
    BeforeValue();
    Quoted(name);
    text_ += u": ";
    afterKey_ = true;
}

void CJsonWriter::String(std::u16string_view text) {
    BeforeValue();
    Quoted(text);
}

void CJsonWriter::Number(std::int64_t value) {
    BeforeValue();
    const std::string digits = std::to_string(value);
    text_.append(digits.begin(), digits.end());
}

void CJsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? u"true" : u"false";
}

void CJsonWriter::Null() {
    BeforeValue();
    text_ += u"null";
}

void CJsonWriter::Quoted(std::u16string_view text) {
    text_.push_back(u'"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\\') {
            text_.push_back(u'\\');
            text_.push_back(c);
        } else if (c == u'\n') {
            text_ += u"\\n";
        } else if (c == u'\t') {
            text_ += u"\\t";
        } else if (c == u'\r') {
            text_ += u"\\r";
        } else if (c < 0x20 || c == 0x7F) {
            Escape(text_, c);
        } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            text_.push_back(c);
            // The increment skips the low half, which would otherwise be escaped as unpaired.
            text_.push_back(text[++i]);
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            // A name may hold half a pair; escaped, it survives the way to UTF-8.
            Escape(text_, c);
        } else {
            text_.push_back(c);
        }
    }
    text_.push_back(u'"');
}

std::u16string CJsonWriter::Take() {
    text_.push_back(u'\n');
    std::u16string text = std::move(text_);
    // A moved-from string has no specified content, so it is cleared before the writer is used
    // again.
    text_.clear();
    hasMembers_.clear();
    afterKey_ = false;
    return text;
}

}  // namespace check
