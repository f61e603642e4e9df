#pragma once
// A small writer of JSON documents, indented for reading. Texts are UTF-16 and stay so; quotes,
// backslashes, control characters and unpaired surrogates are escaped, so that any file or
// device name gives a valid document.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace check {

class CJsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next member of the object being written.
    void Key(std::u16string_view name);
    void String(std::u16string_view text);
    void Number(std::int64_t value);
    void Bool(bool value);
    void Null();

    // The document, with a final line break.
    std::u16string Take();

private:
    void BeforeValue();
    void Open(char16_t bracket);
    void Close(char16_t bracket);
    void NewLine();
    void Quoted(std::u16string_view text);

    std::u16string text_;
    std::vector<bool> hasMembers_;  // one per open object or array
    bool afterKey_ = false;
};

}  // namespace check
