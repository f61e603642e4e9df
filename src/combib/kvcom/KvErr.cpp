/*
 * Collects failure entries for a caller to inspect. Both AddEntry forms bring the message to
 * UTF-16 and hand it to Append, which trims the path and converts the line ends through the kvcom
 * helpers, then stores the parts at the same index of three arrays. The arrays exist only from the
 * first Append on, and their existence alone makes IsOk false.
 */
#include "combib/kvcom/KvErr.h"

#include "platform/codepage.h"

namespace kvcom {
namespace {

// The search resumes behind each hit, so replacements are not scanned again; `from` must not be
// empty, or `pos` would never advance.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
    std::u16string out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::u16string::npos) {
            break;
        }
        out.append(text, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(text, pos, std::u16string::npos);
    text.swap(out);
}

}  // namespace

std::u16string NormaliseLineEnds(std::u16string text) {
    // Shields existing CR LF pairs, which the next step would otherwise turn into CR CR LF.
    ReplaceAll(text, u"\r\n", u"\r\r");
    ReplaceAll(text, u"\n", u"\r\n");
    ReplaceAll(text, u"\r\r", u"\r\n");
    return text;
}

std::u16string ModuleNameOf(std::u16string_view sourcePath) {
    std::size_t slash = sourcePath.rfind(u'\\');
    std::u16string_view name =
        slash == std::u16string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
    // Searched in the bare name, so the dots of a leading "..\" cannot cut it.
    std::size_t dot = name.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

}  // namespace kvcom

void CKvErr::AddEntry(std::u16string_view sourcePath, int line, const char* message) {
    Append(sourcePath, line,
           message ? platform::AnsiCodePage().ToUtf16(message) : std::u16string());
}

void CKvErr::AddEntry(std::u16string_view sourcePath, int line, const char16_t* message) {
    Append(sourcePath, line, message ? std::u16string(message) : std::u16string());
}

void CKvErr::Append(std::u16string_view sourcePath, int line, std::u16string message) {
    if (!entries_) {
        entries_ = std::make_unique<Entries>();
    }
    // A leading '#' would be read as a directive by the dialog that can show these entries.
    std::u16string text = !message.empty() && message.front() == u'#' ? u" " + message : message;
    entries_->modules.push_back(kvcom::ModuleNameOf(sourcePath));
    entries_->lines.push_back(static_cast<std::uint16_t>(line & 0xFFFF));
    entries_->messages.push_back(kvcom::NormaliseLineEnds(std::move(text)));
}
