/*
 * Turns JSON text into a tree of values that a test can walk with index operators. Parsing is
 * recursive descent over one shared position: Value looks at the next character, picks the kind of
 * value and calls itself for members and items. A failure at any depth comes back as an empty
 * optional through every caller, so no partial tree gets out. The accessors of the tree work the
 * other way and throw when the kind, name or index doesn't fit.
 */
#pragma once
// A small JSON reader for tests that check the documents the check tool writes. It reads UTF-16
// text, keeps numbers as doubles and member order as written, and reports malformed input by
// answering an empty optional.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::u16string, JsonValue>;
    // Arrays and objects sit behind shared pointers because the type is still incomplete inside
    // its own definition. Copying a value therefore shares its containers instead of duplicating
    // them.
    std::variant<std::nullptr_t, bool, double, std::u16string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        value = nullptr;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    // This and the accessors below throw std::bad_variant_access when the value is of another
    // kind; nothing is converted, so a number 1 is not a true.
    bool Bool() const { return std::get<bool>(value); }
    double Number() const { return std::get<double>(value); }
    const std::u16string& String() const { return std::get<std::u16string>(value); }
    const Array& Items() const { return *std::get<std::shared_ptr<Array>>(value); }
    const Object& Members() const { return *std::get<std::shared_ptr<Object>>(value); }
    // A member of an object; throws std::out_of_range when missing, so a test fails loudly.
    const JsonValue& operator[](const std::u16string& name) const { return Members().at(name); }
    const JsonValue& operator[](std::size_t index) const { return Items().at(index); }
    // Answers false only for a missing name in an object; on any other kind of value it throws, as
    // Members does.
    bool Has(const std::u16string& name) const { return Members().count(name) != 0; }
};

class JsonReader {
public:
    // The result owns its strings, so the text has to live only as long as the call.
    static std::optional<JsonValue> Parse(std::u16string_view text) {
        JsonReader reader(text);
        std::optional<JsonValue> value = reader.Value();
        reader.Blanks();
        // The whole text must be used up. With "true x" the value ends at 4 and the blanks at 5,
        // short of the length 6, so the document is refused.
        if (!value || reader.at_ != text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    explicit JsonReader(std::u16string_view text) : text_(text) {}

    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == u' ' || text_[at_] == u'\n' ||
                                      text_[at_] == u'\r' || text_[at_] == u'\t')) {
            ++at_;
        }
    }
    // Skips blanks even when the character then doesn't match; on a mismatch the position rests on
    // the next character that counts.
    bool Take(char16_t c) {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Advances only on a full match, so a failed try leaves the position for the next one. Near
    // the end substr yields a shorter piece, which can't equal the word.
    bool Word(std::u16string_view word) {
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    // Reads one value and leaves the position just behind it; trailing blanks are left to the
    // caller.
    std::optional<JsonValue> Value() {
        Blanks();
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        JsonValue value;
        const char16_t c = text_[at_];
        if (c == u'{') {
            auto object = std::make_shared<JsonValue::Object>();
            ++at_;
            // An empty object is settled here, because the loop below insists on at least one
            // member.
            if (!Take(u'}')) {
                do {
                    // String expects the quote at the current position and skips no blanks itself,
                    // unlike Take and Value.
                    Blanks();
                    std::optional<std::u16string> name = String();
                    if (!name || !Take(u':')) {
                        return std::nullopt;
                    }
                    std::optional<JsonValue> member = Value();
                    if (!member) {
                        return std::nullopt;
                    }
                    (*object)[*name] = std::move(*member);
                } while (Take(u','));
                if (!Take(u'}')) {
                    return std::nullopt;
                }
            }
            value.value = object;
        } else if (c == u'[') {
            auto array = std::make_shared<JsonValue::Array>();
            ++at_;
            if (!Take(u']')) {
                do {
                    std::optional<JsonValue> item = Value();
                    if (!item) {
                        return std::nullopt;
                    }
                    array->push_back(std::move(*item));
                } while (Take(u','));
                if (!Take(u']')) {
                    return std::nullopt;
                }
            }
            value.value = array;
        } else if (c == u'"') {
            // The opening quote has not been consumed yet; String checks and skips it.
            std::optional<std::u16string> text = String();
            if (!text) {
                return std::nullopt;
            }
            value.value = std::move(*text);
        } else if (Word(u"true")) {
            value.value = true;
        } else if (Word(u"false")) {
            value.value = false;
        } else if (Word(u"null")) {
            value.value = nullptr;
        } else {
            const std::size_t start = at_;
            while (at_ < text_.size() && (text_[at_] == u'-' || text_[at_] == u'.' ||
                                          (text_[at_] >= u'0' && text_[at_] <= u'9'))) {
                ++at_;
            }
            // Nothing was consumed, so this is neither a word nor a number. It also refuses a
            // trailing comma: in "[1,]" the item after the comma starts at the bracket and ends up
            // here.
            if (at_ == start) {
                return std::nullopt;
            }
            // The scan lets through only ASCII digits, minus and dot, so narrowing to char loses
            // nothing. For "-12.5," it stops at the comma, which stays for the enclosing list.
            value.value = std::stod(std::string(text_.begin() + start, text_.begin() + at_));
        }
        return value;
    }

    // Reads a quoted string from its opening quote to just past the closing one and returns the
    // text with escapes resolved.
    std::optional<std::u16string> String() {
        if (at_ >= text_.size() || text_[at_] != u'"') {
            return std::nullopt;
        }
        ++at_;
        std::u16string out;
        while (at_ < text_.size() && text_[at_] != u'"') {
            char16_t c = text_[at_++];
            if (c < 0x20) {
                return std::nullopt;  // control characters must be escaped
            }
            if (c != u'\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            c = text_[at_++];
            switch (c) {
                case u'"':
                case u'\\':
                case u'/':
                    out.push_back(c);
                    break;
                case u'n':
                    out.push_back(u'\n');
                    break;
                case u't':
                    out.push_back(u'\t');
                    break;
                case u'r':
                    out.push_back(u'\r');
                    break;
                case u'b':
                    out.push_back(u'\b');
                    break;
                case u'f':
                    out.push_back(u'\f');
                    break;
                case u'u': {
                    // Makes sure that all four digits are there before the loop reads them without
                    // further checks.
                    if (at_ + 4 > text_.size()) {
                        return std::nullopt;
                    }
                    char16_t code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const char16_t h = text_[at_++];
                        // Each digit moves the earlier ones up by four bits: for 00e9 the code
                        // goes 0, 0, 0xe, 0xe9. Four digits fill the 16 bits exactly.
                        code = static_cast<char16_t>(code << 4);
                        if (h >= u'0' && h <= u'9') {
                            code |= h - u'0';
                        } else if (h >= u'a' && h <= u'f') {
                            code |= h - u'a' + 10;
                        } else if (h >= u'A' && h <= u'F') {
                            code |= h - u'A' + 10;
                        } else {
                            return std::nullopt;
                        }
                    }
                    // Appends one UTF-16 unit as it is. A character outside the basic plane takes
                    // two escapes, d83d and then de00 for example, which end up side by side as a
                    // surrogate pair.
                    out.push_back(code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // The loop ends at a closing quote or at the end of the text; the latter means the string
        // was never closed.
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        ++at_;
        return out;
    }

    std::u16string_view text_;
    // Never passes the end of the text, which substr in Word relies on, as it throws for a start
    // beyond the end.
    std::size_t at_ = 0;
};
