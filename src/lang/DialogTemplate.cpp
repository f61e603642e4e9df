#include "lang/DialogTemplate.h"

namespace {

constexpr std::uint32_t kSetFont = 0x0040;  // DS_SETFONT: the header names a font
constexpr std::uint16_t kOrdinalMark = 0xFFFF;

// A name in a template: a text, or a number (an ordinal) in place of it.
struct Name {
    std::u16string text;
    bool ordinal = false;
    std::uint16_t number = 0;
};

// Reads little-endian fields within the bytes; every read past the end fails the reader, and
// then every later read fails too.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Good() const { return good_; }
    std::size_t Position() const { return position_; }

    std::uint16_t Word() {
        if (!Take(2)) {
            return 0;
        }
        return static_cast<std::uint16_t>(bytes_[position_ - 2] | (bytes_[position_ - 1] << 8));
    }
    std::uint32_t Dword() {
        const std::uint32_t low = Word();
        return low | (static_cast<std::uint32_t>(Word()) << 16);
    }
    std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
    void Skip(std::size_t count) { Take(count); }
    // Items start on a DWORD boundary of the template.
    void AlignToDword() {
        const std::size_t aligned = (position_ + 3) & ~static_cast<std::size_t>(3);
        // The last item may end the template short of the boundary.
        position_ = aligned <= bytes_.size() ? aligned : bytes_.size();
    }
    // A text up to its terminator, or a number in its place (0xFFFF, then the number); a lone
    // 0 is an empty text.
    Name NameOrOrdinal() {
        Name name;
        const std::uint16_t first = Word();
        if (first == kOrdinalMark) {
            name.number = Word();
            name.ordinal = true;
            return name;
        }
        for (std::uint16_t unit = first; good_ && unit != 0; unit = Word()) {
            name.text.push_back(static_cast<char16_t>(unit));
        }
        return name;
    }

private:
    bool Take(std::size_t count) {
        if (!good_ || count > bytes_.size() - position_) {
            good_ = false;
            return false;
        }
        position_ += count;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool good_ = true;
};

struct Header {
    bool extended = false;
    std::size_t countOffset = 0;
    std::uint16_t count = 0;
};

Header ReadHeader(Reader& reader) {
    Header header;
    const std::uint16_t version = reader.Word();
    const std::uint16_t signature = reader.Word();
    header.extended = version == 1 && signature == kOrdinalMark;
    std::uint32_t style = 0;
    if (header.extended) {
        reader.Dword();  // help identifier
        reader.Dword();  // extended style
        style = reader.Dword();
    } else {
        // The first DWORD was the style.
        style = version | (static_cast<std::uint32_t>(signature) << 16);
        reader.Dword();  // extended style
    }
    header.countOffset = reader.Position();
    header.count = reader.Word();
    reader.Skip(8);          // place and size
    reader.NameOrOrdinal();  // menu
    reader.NameOrOrdinal();  // window class
    reader.NameOrOrdinal();  // caption
    if ((style & kSetFont) != 0) {
        reader.Word();  // point size
        if (header.extended) {
            reader.Word();   // weight
            reader.Skip(2);  // italic, character set
        }
        reader.NameOrOrdinal();  // typeface
    }
    return header;
}

// The system's own classes, as a template gives them by number.
std::optional<std::u16string> PredefinedClass(std::uint16_t number) {
    switch (number) {
        case 0x0080:
            return u"Button";
        case 0x0081:
            return u"Edit";
        case 0x0082:
            return u"Static";
        case 0x0083:
            return u"ListBox";
        case 0x0084:
            return u"ScrollBar";
        case 0x0085:
            return u"ComboBox";
        default:
            return std::nullopt;
    }
}

// One item, read; none when the caller could not make its control alike (the reader may still
// be good).
std::optional<DialogTemplateItem> ReadOneItem(Reader& reader, bool extended) {
    reader.AlignToDword();
    DialogTemplateItem item;
    if (extended) {
        item.helpId = reader.Dword();
        item.exStyle = reader.Dword();
        item.style = reader.Dword();
    } else {
        item.style = reader.Dword();
        item.exStyle = reader.Dword();
    }
    item.x = reader.Short();
    item.y = reader.Short();
    item.cx = reader.Short();
    item.cy = reader.Short();
    item.id = extended ? reader.Dword() : reader.Word();
    Name className = reader.NameOrOrdinal();
    Name title = reader.NameOrOrdinal();
    const std::uint16_t creationBytes = reader.Word();
    reader.Skip(creationBytes);
    if (className.ordinal) {
        std::optional<std::u16string> predefined = PredefinedClass(className.number);
        if (!predefined) {
            return std::nullopt;
        }
        className.text = std::move(*predefined);
    }
    if (className.text.empty() || title.ordinal || creationBytes != 0) {
        return std::nullopt;
    }
    item.className = std::move(className.text);
    item.title = std::move(title.text);
    return item;
}

constexpr std::uint32_t kChild = 0x40000000;           // WS_CHILD
constexpr std::uint32_t kBorder = 0x00800000;          // WS_BORDER
constexpr std::uint32_t kNoParentNotify = 0x00000004;  // WS_EX_NOPARENTNOTIFY
constexpr std::uint32_t kClientEdge = 0x00000200;      // WS_EX_CLIENTEDGE

}  // namespace

ControlStyles CreationStyles(const DialogTemplateItem& item) {
    ControlStyles styles{item.style | kChild, item.exStyle | kNoParentNotify};
    if ((styles.style & kBorder) != 0) {
        styles.style &= ~kBorder;
        styles.exStyle |= kClientEdge;
    }
    return styles;
}

std::optional<DialogWithoutItems> TakeItemsOut(std::span<const std::uint8_t> dialogTemplate,
                                               std::uint32_t required) {
    Reader reader(dialogTemplate);
    const Header header = ReadHeader(reader);
    if (!reader.Good()) {
        return std::nullopt;
    }
    const std::size_t headerEnd = reader.Position();
    DialogWithoutItems result;
    result.items.reserve(header.count);
    std::size_t requiredFound = 0;
    for (std::size_t index = 0; index < header.count; ++index) {
        std::optional<DialogTemplateItem> item = ReadOneItem(reader, header.extended);
        if (!reader.Good() || !item) {
            return std::nullopt;
        }
        if (item->id == required) {
            ++requiredFound;
        }
        result.items.push_back(std::move(*item));
    }
    // With none, which would the window's code find? With two, which of them?
    if (requiredFound != 1) {
        return std::nullopt;
    }
    const auto at = [&](std::size_t offset) {
        return dialogTemplate.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    result.copy.assign(at(0), at(headerEnd));
    result.copy[header.countOffset] = 0;
    result.copy[header.countOffset + 1] = 0;
    return result;
}
