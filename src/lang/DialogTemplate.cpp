#include "lang/DialogTemplate.h"

namespace {

constexpr std::uint32_t kSetFont = 0x0040;  // DS_SETFONT: the header names a font
constexpr std::uint16_t kOrdinalMark = 0xFFFF;

// A name in a template: a text, or a number (an ordinal) in place of it.
struct Name {
    std::u16string text;
    bool ordinal = false;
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
            Word();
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

struct ReadItem {
    DialogTemplateItem item;
    bool classByNumber = false;
    bool titleByNumber = false;
    bool creationData = false;
    std::size_t start = 0;
};

ReadItem ReadOneItem(Reader& reader, bool extended) {
    ReadItem read;
    reader.AlignToDword();
    read.start = reader.Position();
    DialogTemplateItem& item = read.item;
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
    item.className = std::move(className.text);
    item.title = std::move(title.text);
    read.classByNumber = className.ordinal;
    read.titleByNumber = title.ordinal;
    read.creationData = creationBytes != 0;
    return read;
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

std::optional<DialogWithoutItem> TakeItemOut(std::span<const std::uint8_t> dialogTemplate,
                                             std::uint32_t id) {
    Reader reader(dialogTemplate);
    const Header header = ReadHeader(reader);
    if (!reader.Good() || header.count == 0) {
        return std::nullopt;
    }
    std::optional<ReadItem> taken;
    // Where the item after the taken one starts, or the template's end when it was the last.
    std::size_t rest = 0;
    std::size_t end = 0;
    // Where the taken item's predecessor (or the header) ends, short of the padding.
    std::size_t before = 0;
    for (std::size_t index = 0; index < header.count; ++index) {
        const std::size_t previousEnd = reader.Position();
        ReadItem read = ReadOneItem(reader, header.extended);
        if (!reader.Good()) {
            return std::nullopt;
        }
        if (taken && rest == 0) {
            rest = read.start;
        }
        if (read.item.id == id) {
            if (taken) {
                return std::nullopt;  // which of the two would the window's code look for?
            }
            read.item.index = index;
            before = previousEnd;
            taken = std::move(read);
        }
        end = reader.Position();
    }
    if (!taken || taken->classByNumber || taken->titleByNumber || taken->creationData ||
        taken->item.className.empty()) {
        return std::nullopt;
    }
    DialogWithoutItem result;
    const auto at = [&](std::size_t offset) {
        return dialogTemplate.begin() + static_cast<std::ptrdiff_t>(offset);
    };
    if (rest == 0) {
        // The last item: the template ends where the one before it ended.
        result.copy.assign(at(0), at(before));
    } else {
        // The items after it keep their DWORD boundaries: the taken item spans whole DWORDs.
        result.copy.assign(at(0), at(taken->start));
        result.copy.insert(result.copy.end(), at(rest), at(end));
    }
    const std::uint16_t count = header.count - 1;
    result.copy[header.countOffset] = static_cast<std::uint8_t>(count & 0xFF);
    result.copy[header.countOffset + 1] = static_cast<std::uint8_t>(count >> 8);
    result.item = std::move(taken->item);
    return result;
}
