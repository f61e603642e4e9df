// The copy of a dialog template without its controls' items, and the items saved from it: both
// template formats, classes by name and by the system's numbers, and templates that do not read
// cleanly or hold an item that could not be made alike, which are used as they stand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lang/DialogTemplate.h"

namespace {

// The one identifier `TakeItemsOut` is asked for. A template is taken apart only when exactly one
// of its items bears it: the tests below expect nothing back when no item does, and nothing when
// two do.
constexpr std::uint32_t kListId = 1000;
// This bit in a template's style says that a font block follows the caption. `Template` writes the
// block only when the bit is set, so style and layout agree.
constexpr std::uint32_t kSetFont = 0x0040;

// A non-zero ordinal wins over the text beside it, so an item can keep its `className` and still
// be written with its class by number.
struct Item {
    std::uint32_t id = 0;
    std::u16string className = u"Button";
    std::u16string title;
    std::uint32_t style = 0x50010000;
    std::uint32_t exStyle = 0;
    std::int16_t x = 7, y = 7, cx = 50, cy = 14;
    std::uint32_t helpId = 0;
    std::uint16_t classOrdinal = 0;  // non-zero: the class by number
    std::uint16_t titleOrdinal = 0;  // non-zero: the title by number
    std::vector<std::uint8_t> creationData;
};

// Writes a template as the resource compiler lays it out.
class Writer {
public:
    std::vector<std::uint8_t> bytes;

    // Low byte first, as the templates are little-endian: 0x1234 goes out as 34 12.
    void Word(std::uint16_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void Dword(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    // An empty text is a single zero word, which is also how a missing menu and an empty title are
    // written.
    void Text(std::u16string_view text) {
        for (char16_t c : text) {
            Word(c);
        }
        Word(0);
    }
    // The word 0xFFFF in the place of a first character marks a number: class 0x0081 becomes FFFF
    // 0081 and has no terminator.
    void NameOrNumber(std::u16string_view text, std::uint16_t ordinal) {
        if (ordinal != 0) {
            Word(0xFFFF);
            Word(ordinal);
        } else {
            Text(text);
        }
    }
    // The boundary counts from the start of the template, which is where `bytes` begins.
    void Align() {
        while (bytes.size() % 4 != 0) {
            bytes.push_back(0);
        }
    }
};

// With no items this yields the bare header with a count of zero, the very bytes the copy is
// compared with. The two formats differ in the order of the style fields, in the width of the
// identifier, and in the help identifiers and font details that only the extended one has.
std::vector<std::uint8_t> Template(bool extended, const std::vector<Item>& items,
                                   std::uint32_t style = 0x80C80000 | kSetFont) {
    Writer w;
    if (extended) {
        w.Word(1);
        w.Word(0xFFFF);
        w.Dword(0);           // help id
        w.Dword(0x00040000);  // WS_EX_APPWINDOW
        w.Dword(style);
    } else {
        w.Dword(style);
        w.Dword(0);
    }
    // The count sits at byte 16 in the extended format and at byte 8 in the other. A test further
    // down overwrites it there, so a change to the fields before it must be followed there too.
    w.Word(static_cast<std::uint16_t>(items.size()));
    for (std::int16_t v : {0, 0, 434, 172}) {
        w.Word(static_cast<std::uint16_t>(v));
    }
    w.Text(u"");                 // no menu
    w.Text(u"FwWindowClass");    // window class
    w.Text(u"Flinkwerk Agent");  // caption
    if ((style & kSetFont) != 0) {
        w.Word(8);
        // The extended font block also holds weight, italic and character set. The last two are
        // single bytes and together fill one word, so the typeface name still starts at an even
        // offset.
        if (extended) {
            w.Word(400);
            w.bytes.push_back(0);
            w.bytes.push_back(1);
        }
        w.Text(u"MS Shell Dlg");
    }
    for (const Item& item : items) {
        // Padding goes before an item and not after it, so neither a bare header nor the last item
        // gets any. In the short format `kProperties` takes 18 + 14 + 24 + 2 = 58 bytes, and two
        // zero bytes precede whatever follows it.
        w.Align();
        if (extended) {
            w.Dword(item.helpId);
            w.Dword(item.exStyle);
            w.Dword(item.style);
        } else {
            w.Dword(item.style);
            w.Dword(item.exStyle);
        }
        for (std::int16_t v : {item.x, item.y, item.cx, item.cy}) {
            w.Word(static_cast<std::uint16_t>(v));
        }
        if (extended) {
            w.Dword(item.id);
        } else {
            // The short format has only 16 bits for the identifier, so a larger one would lose its
            // upper half and no longer match `Expected`.
            w.Word(static_cast<std::uint16_t>(item.id));
        }
        w.NameOrNumber(item.className, item.classOrdinal);
        w.NameOrNumber(item.title, item.titleOrdinal);
        w.Word(static_cast<std::uint16_t>(item.creationData.size()));
        w.bytes.insert(w.bytes.end(), item.creationData.begin(), item.creationData.end());
    }
    return w.bytes;
}

Item Control(std::uint32_t id, std::u16string className, std::u16string title, std::uint32_t style,
             std::vector<std::int16_t> place) {
    // `place` holds x, y, width and height in this order. It must have all four, as the indexing
    // is unchecked.
    Item item;
    item.id = id;
    item.className = std::move(className);
    item.title = std::move(title);
    item.style = style;
    item.x = place[0];
    item.y = place[1];
    item.cx = place[2];
    item.cy = place[3];
    return item;
}

// The identifier 0xFFFF fits the short format's 16 bits, so it reads back the same from both.
const Item kLabel = Control(0xFFFF, u"Static", u"&Applications:", 0x50020000, {7, 7, 420, 18});
const Item kList = [] {
    Item item = Control(kListId, u"SysListView32", u"", 0x50810C0D, {7, 28, 420, 114});
    item.exStyle = 0x200;
    item.helpId = 77;
    return item;
}();
const Item kOk = Control(1, u"Button", u"&Start", 0x50010001, {277, 151, 72, 14});
const Item kHide = Control(2, u"Button", u"&Hide", 0x50010000, {355, 151, 72, 14});
// An odd-length title, so that the item after it needs padding to its DWORD boundary.
const Item kProperties = Control(1007, u"Button", u"&Properties", 0x50010000, {7, 151, 90, 14});
// Help identifier and extended style of its own.
const Item kAlways = [] {
    Item item = Control(1009, u"Button", u"&Always", 0x50010003, {7, 148, 420, 10});
    item.exStyle = 0x4;
    item.helpId = 12;
    return item;
}();

// What the window makes a control from: everything the template's item says.
std::vector<std::string> Saved(const DialogTemplateItem& item) {
    // Each UTF-16 unit is narrowed to one char, which keeps the ASCII names and titles used here
    // whole. As strings, the fields of two items compare in one go and are printed when they
    // differ.
    std::string className(item.className.begin(), item.className.end());
    std::string title(item.title.begin(), item.title.end());
    return {className,
            title,
            std::to_string(item.id),
            std::to_string(item.style),
            std::to_string(item.exStyle),
            std::to_string(item.helpId),
            std::to_string(item.x) + "," + std::to_string(item.y) + "," + std::to_string(item.cx) +
                "," + std::to_string(item.cy)};
}

// The class name is passed separately because an item written with a class number is expected back
// under a name that its own `className` doesn't hold.
std::vector<std::string> Expected(const Item& item, bool extended, std::u16string className) {
    DialogTemplateItem saved;
    saved.className = std::move(className);
    saved.title = item.title;
    saved.id = item.id;
    saved.style = item.style;
    saved.exStyle = item.exStyle;
    // The short format has no field for a help identifier, so the 77 of `kList` is expected back
    // as 0 there.
    saved.helpId = extended ? item.helpId : 0;
    saved.x = item.x;
    saved.y = item.y;
    saved.cx = item.cx;
    saved.cy = item.cy;
    return Saved(saved);
}

}  // namespace

TEST(DialogTemplate, TheCopyIsTheHeaderAloneAndTheItemsAreSavedWholeInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<Item> items;
    };
    // The list's place varies because the items on both sides of it, and the list itself, must
    // come back at their old index.
    const std::vector<Case> cases = {
        {"as the modules have it", {kLabel, kList, kAlways, kProperties, kOk, kHide}},
        {"the list first", {kList, kLabel, kOk}},
        {"the list last", {kLabel, kProperties, kList}},
        {"the list alone", {kList}},
    };
    for (bool extended : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (extended ? " (DLGTEMPLATEEX)" : " (DLGTEMPLATE)"));
            const auto taken = TakeItemsOut(Template(extended, c.items), kListId);
            ASSERT_TRUE(taken.has_value());
            EXPECT_EQ(taken->copy, Template(extended, {}));
            ASSERT_EQ(taken->items.size(), c.items.size());
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                EXPECT_EQ(Saved(taken->items[i]),
                          Expected(c.items[i], extended, c.items[i].className))
                    << "item " << i;
            }
        }
    }
}

TEST(DialogTemplate, AClassGivenByTheSystemsNumberIsSavedByItsName) {
    struct Case {
        std::uint16_t number;
        std::u16string name;
    };
    for (const Case& c : std::vector<Case>{{0x0080, u"Button"},
                                           {0x0081, u"Edit"},
                                           {0x0082, u"Static"},
                                           {0x0083, u"ListBox"},
                                           {0x0084, u"ScrollBar"},
                                           {0x0085, u"ComboBox"}}) {
        Item byNumber = kLabel;
        // The writer ignores the text once a number is set. Emptied, it can't be mistaken for the
        // source of the name that comes back.
        byNumber.className = u"";
        byNumber.classOrdinal = c.number;
        const auto taken = TakeItemsOut(Template(true, {byNumber, kList}), kListId);
        ASSERT_TRUE(taken.has_value()) << c.number;
        EXPECT_EQ(Saved(taken->items[0]), Expected(byNumber, true, c.name)) << c.number;
    }
}

TEST(DialogTemplate, ATemplateWithoutAFontReadsAsWell) {
    // Without the font bit the first item follows the caption directly. A reader that expected a
    // font block regardless would take the item's first bytes for a point size.
    const auto taken = TakeItemsOut(Template(true, {kLabel, kList, kOk}, 0x80C80000), kListId);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->copy, Template(true, {}, 0x80C80000));
    EXPECT_EQ(taken->items.size(), 3u);
}

TEST(DialogTemplate, ATemplateThatIsNotCopiedCleanlyIsUsedAsItStands) {
    Item unknownNumber = kLabel;
    unknownNumber.classOrdinal = 0x0086;  // none of the system's classes
    Item titledByNumber = kLabel;
    titledByNumber.titleOrdinal = 100;  // an icon's number
    Item withData = kOk;
    withData.creationData = {1, 2, 3, 4};
    Item nameless = kOk;
    nameless.className = u"";
    Item otherId = kList;
    otherId.id = 1001;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The rows with an odd class, title or creation data also hold `kList` exactly once, so the
    // identifier is found and the refusal comes from the odd item alone.
    std::vector<Case> cases = {
        {"no item with the list's identifier", Template(true, {kLabel, otherId, kOk})},
        {"no items at all", Template(true, {})},
        {"two items with it", Template(true, {kLabel, kList, kList})},
        {"a class by a number the system has no class for", Template(true, {unknownNumber, kList})},
        {"a title by number", Template(true, {titledByNumber, kList})},
        {"creation data of its own", Template(true, {kList, withData})},
        {"an empty class name", Template(false, {kList, nameless})},
        {"empty", {}},
        {"three bytes", {1, 0, 0xFF}},
    };
    // More items counted than the template holds, in both formats.
    for (bool extended : {true, false}) {
        std::vector<std::uint8_t> bytes = Template(extended, {kLabel, kList, kOk});
        // Only the low byte of the count changes, which turns 3 into 9. The reader must notice
        // that the bytes run out after the third item.
        bytes[extended ? 16 : 8] = 9;
        cases.push_back(
            {extended ? "nine items counted, three there (EX)" : "nine items counted, three there",
             bytes});
    }
    // A caption without its terminator up to the end.
    {
        std::vector<std::uint8_t> bytes = Template(true, {});
        // The bare extended header is 120 bytes long. The 100 that remain end after the first
        // three characters of the typeface name, with no terminator behind them.
        bytes.resize(bytes.size() - 20);
        cases.push_back({"cut inside the header", bytes});
    }
    for (const Case& c : cases) {
        EXPECT_FALSE(TakeItemsOut(c.bytes, kListId).has_value()) << c.what;
    }

    // Cut at every length: none reads past its end, none is copied (the whole one is).
    for (bool extended : {true, false}) {
        const std::vector<std::uint8_t> whole = Template(extended, {kLabel, kList, kOk});
        ASSERT_TRUE(TakeItemsOut(whole, kListId).has_value());
        // Even one byte less must be refused, since the last item ends with the two-byte size of
        // its creation data. The uncut template is checked first, so that the refusals can't come
        // from the template itself.
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const std::vector<std::uint8_t> cut(
                whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_FALSE(TakeItemsOut(cut, kListId).has_value())
                << (extended ? "EX " : "") << "cut at " << length << " of " << whole.size();
        }
    }
}

TEST(DialogTemplate, AnItemThatEndsTheTemplateShortOfItsBoundaryIsRead) {
    // The last item's title leaves the template two bytes short of a DWORD boundary; nothing
    // after it needs the padding.
    std::vector<std::uint8_t> bytes = Template(false, {kLabel, kList});
    // The header takes 108 bytes, the label 64 and the list 50, which makes 222, two past a
    // multiple of four. A reader that skipped padding after each item would run over the end here.
    ASSERT_EQ(bytes.size() % 4, 2u) << "the case needs an end off the boundary";
    const auto taken = TakeItemsOut(bytes, kListId);
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->items.size(), 2u);
}

// The child bit and 0x4 are added to whatever the item has, and a border is traded for 0x200. In
// the first row 0x5081840D loses 0x00800000 and becomes 0x5001840D, while the extended style goes
// from 0 to 0x204. The last row shows that an unrelated bit stays: 0x8 becomes 0xC.
TEST(DialogTemplate, AControlIsCreatedAsAChildWithASunkenEdgeInPlaceOfItsBorder) {
    struct Case {
        std::uint32_t style, exStyle;
        std::uint32_t createdStyle, createdExStyle;
    };
    // WS_CHILD 0x40000000, WS_BORDER 0x00800000; WS_EX_NOPARENTNOTIFY 4, WS_EX_CLIENTEDGE 0x200.
    for (const Case& c : std::vector<Case>{
             {0x5081840D, 0, 0x5001840D, 0x204},  // the chooser's list: visible, tab stop, border
             {0x1001840D, 0x200, 0x5001840D, 0x204},
             {0x50010000, 0, 0x50010000, 0x4},
             {0, 0x8, 0x40000000, 0xC},
         }) {
        DialogTemplateItem item;
        item.style = c.style;
        item.exStyle = c.exStyle;
        const ControlStyles styles = CreationStyles(item);
        EXPECT_EQ(styles.style, c.createdStyle) << std::hex << c.style;
        EXPECT_EQ(styles.exStyle, c.createdExStyle) << std::hex << c.style;
    }
}
