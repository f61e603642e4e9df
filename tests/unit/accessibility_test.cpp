// What screen readers and keyboard users meet, decided without Windows: access keys, the checks
// of the dialog templates, and the lines and rows that the lists expose.
#include <gtest/gtest.h>

#include "lang/AccessKeys.h"
#include "lang/DialogChecks.h"
#include "platform/fake/check_list_fake.h"
#include "platform/fake/list_view_fake.h"
#include "ui/CheckListBox.h"
#include "ui/SmartListCtrl.h"

#if defined(FW_SOURCE_DIR)
#include "support/rc_templates.h"
#endif

using namespace platform;

// Both functions read the same text: one yields the key, the other the text as shown. A doubled
// ampersand is a literal one and is skipped in the search for the key, so "Fish && &Chips" gives C
// and shows "Fish & Chips". A key of 0 means that there is none, which also holds for an ampersand
// with nothing after it.
TEST(AccessKeys, TheCharacterAfterASingleAmpersandFoldedToUpperCase) {
    struct Case {
        std::u16string text;
        char16_t key;
        std::u16string shown;
    };
    // The non-Latin rows pin folding beyond ASCII: an accented letter keeps its accent, and the
    // final sigma folds to the ordinary capital. Only the key is folded; the shown text keeps its
    // case.
    for (const Case& c : std::vector<Case>{
             {u"&Applications:", u'A', u"Applications:"},
             {u"Start with &Windows", u'W', u"Start with Windows"},
             {u"E&xit", u'X', u"Exit"},
             {u"Fish && &Chips", u'C', u"Fish & Chips"},
             {u"No key", 0, u"No key"},
             {u"Only && shown", 0, u"Only & shown"},
             {u"Trailing &", 0, u"Trailing "},
             {u"", 0, u""},
             {u"属性(&P)...", u'P', u"属性(P)..."},
             {u"&Приложения:", u'П', u"Приложения:"},
             {u"&файлы", u'Ф', u"файлы"},
             {u"&ёлка", u'Ё', u"ёлка"},
             {u"Αρ&χεία:", u'Χ', u"Αρχεία:"},
             {u"Έ&ξοδος", u'Ξ', u"Έξοδος"},
             {u"&έναρξη", u'Έ', u"έναρξη"},
             {u"&ς", u'Σ', u"ς"},
             {u"&über", u'Ü', u"über"},
         }) {
        EXPECT_EQ(AccessKeyOf(c.text), c.key) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(WithoutAccessKeyMarks(c.text), c.shown);
    }
}

namespace {

// Labels all carry the id -1, so a finding about a clash with one can only say "control -1".
TemplateControl Label(std::u16string text) {
    return {TemplateControlKind::kLabel, -1, std::move(text)};
}
// A list has no text of its own, so its name has to come from a label placed before it.
TemplateControl List(int id) {
    return {TemplateControlKind::kList, id, u"", true};
}
TemplateControl Button(int id, std::u16string text, bool tabStop = true) {
    return {TemplateControlKind::kButton, id, std::move(text), tabStop};
}

}  // namespace

TEST(DialogChecks, FindDuplicateKeysUnnamedControlsAndAWrongTabOrder) {
    // OK and Cancel carry no access key and still raise no finding, while a list's label must have
    // one. The labels are absent from the expected tab order.
    const TemplateDescription good{u"good",
                                   {Label(u"&Files:"), List(10), Label(u"&Devices:"), List(11),
                                    Button(1, u"OK"), Button(2, u"Cancel")}};
    EXPECT_TRUE(CheckTemplate(good, {10, 11, 1, 2}).empty());

    struct Case {
        const char* what;
        TemplateDescription dialog;
        std::vector<int> tabOrder;
        std::vector<std::u16string> findings;
    };
    // Hiding the label leaves the list after it unnamed, although the text and its key are still
    // in the template.
    TemplateControl hiddenLabel = Label(u"&Files:");
    hiddenLabel.visible = false;
    // With noPrefix the ampersand is plain text. The label still names the list but gives no key,
    // so the finding differs from that for a missing label.
    TemplateControl noPrefixLabel = Label(u"&Files:");
    noPrefixLabel.noPrefix = true;
    // This goes into the tab order case: of the controls 2, 3, 4 and 1, the hidden 3 and the 4
    // without a tab stop drop out, leaving "2, 1" against the wanted 1, 2.
    TemplateControl hiddenButton = Button(3, u"&Later");
    hiddenButton.visible = false;
    for (const Case& c : std::vector<Case>{
             {"two controls share a key, in any case",
              {u"d", {Label(u"&Files:"), List(10), Button(1, u"&find")}},
              {10, 1},
              {u"d: control 1 \"&find\" has the access key F of control -1"}},
             {"a list without a label",
              {u"d", {Button(1, u"&OK"), List(10)}},
              {1, 10},
              {u"d: control 10 \"\" has no label before it"}},
             {"a list whose label comes after it",
              {u"d", {List(10), Label(u"&Files:")}},
              {10},
              {u"d: control 10 \"\" has no label before it"}},
             {"a hidden label names nothing",
              {u"d", {hiddenLabel, List(10)}},
              {10},
              {u"d: control 10 \"\" has no label before it"}},
             {"a label without a key",
              {u"d", {Label(u"Files:"), List(10)}},
              {10},
              {u"d: control 10 \"\" has a label without an access key"}},
             {"a label that shows its ampersand has no key",
              {u"d", {noPrefixLabel, List(10)}},
              {10},
              {u"d: control 10 \"\" has a label without an access key"}},
             {"a button without text",
              {u"d", {Button(1, u"&")}},
              {1},
              {u"d: control 1 \"&\" has no name"}},
             {"an unnamed picture",
              {u"d", {{TemplateControlKind::kPicture, 7, u""}}},
              {},
              {u"d: control 7 \"\" has no name"}},
             {"the tab order, hidden controls and controls without a tab stop left out",
              {u"d",
               {Button(2, u"&Cancel"), hiddenButton, Button(4, u"&Info", false),
                Button(1, u"&OK")}},
              {1, 2},
              {u"d: Tab visits 2, 1"}},
         }) {
        // The whole list of findings is compared, so a case also fails on an additional finding,
        // not just on a missing one.
        EXPECT_EQ(CheckTemplate(c.dialog, c.tabOrder), c.findings) << c.what;
    }
}

#if defined(FW_SOURCE_DIR)
// Every language module's dialogs and menu, as its resource script builds them.
TEST(LanguageModuleTemplates, EveryDialogAndTheMenuAreNamedKeyedAndOrderedInAllTwelveLanguages) {
    const std::string modules = std::string(FW_SOURCE_DIR) + "/src/lang/modules/";
    const auto layout = rc::ReadFile(modules + "module_layout.rc");
    const auto ids = rc::ReadFile(std::string(FW_SOURCE_DIR) + "/src/lang/LanguageResources.h");
    // The files are dereferenced below, so the test has to stop here if one could not be read.
    ASSERT_TRUE(layout && ids);
    // Tab orders by control id, the same for all languages. The keys also serve as the full set of
    // templates a module must have; the menu expects no tab stops.
    const std::map<std::string, std::vector<int>> tabOrders = {
        {"IDD_ABOUTBOX", {1}},
        {"IDD_MAIN", {1000, 1009, 1007, 1, 2}},
        {"IDD_PROPERTIES", {1001, 1002, 1003, 1557, 1008, 1010, 1, 2}},
        {"IDR_TRAY_MENU", {}},
    };
    for (const char* code :
         {"DEU", "ENU", "FRA", "RUS", "JPN", "PLK", "ESP", "ITA", "CHS", "ROM", "CSY", "ELL"}) {
        SCOPED_TRACE(code);
        const auto language = rc::ReadFile(modules + "languages/" + code + ".rc");
        ASSERT_TRUE(language);
        // A new reader for each language keeps the missing texts of one from being reported for
        // the next.
        rc::Reader reader({*layout, rc::Defines(*ids), rc::Defines(*language)});
        const std::map<std::string, TemplateDescription> templates = reader.Read();
        // The message is evaluated only when the check fails, so the first element is read only if
        // there is one.
        EXPECT_TRUE(reader.missing.empty()) << "texts the language lacks: " << reader.missing[0];
        // Equal sizes, together with the lookup of each name below, prove that the script holds
        // these templates and no others.
        ASSERT_EQ(templates.size(), tabOrders.size());
        for (const auto& [name, order] : tabOrders) {
            ASSERT_EQ(templates.count(name), 1u) << name;
            const TemplateDescription& dialog = templates.at(name);
            // A template read as empty could pass the checks below simply for having nothing to
            // find fault with.
            EXPECT_FALSE(dialog.controls.empty()) << name;
            for (const std::u16string& finding : CheckTemplate(dialog, order)) {
                ADD_FAILURE() << rc::ToUtf8(finding);
            }
        }
    }
}
#endif

TEST(AccessibleCheckLines, EachLineIsACheckBoxWithItsTextAndItsStates) {
    FakeCheckList list;
    CCheckListBox box(list);
    box.AddString(u"<1>*.JPG");
    box.AddString(u"<0>*.RAW");
    box.AddString(u"odd");
    box.SetCheck(0, bst::kChecked);
    box.SetCheck(2, bst::kIndeterminate);
    // Selection and caret sit on different lines so that the selected and focused states can be
    // told apart.
    list.selection = 1;
    list.caret = 2;
    // An enabled line has both of these states; a disabled one loses them and keeps its check
    // state.
    constexpr std::uint32_t kBase = state::kFocusable | state::kSelectable;
    struct Case {
        int line;
        bool focused;
        bool enabled;
        AccessibleItem expected;
    };
    for (const Case& c : std::vector<Case>{
             {0, true, true, {u"<1>*.JPG", role::kCheckButton, kBase | state::kChecked}},
             {1, true, true, {u"<0>*.RAW", role::kCheckButton, kBase | state::kSelected}},
             {2, true, true, {u"odd", role::kCheckButton, kBase | state::kMixed | state::kFocused}},
             // Without the keyboard focus the caret line is not focused.
             {2, false, true, {u"odd", role::kCheckButton, kBase | state::kMixed}},
             {0,
              true,
              false,
              {u"<1>*.JPG", role::kCheckButton, state::kUnavailable | state::kChecked}},
             {3, true, true, {}},
             {-1, true, true, {}},
         }) {
        EXPECT_EQ(box.AccessibleLine(c.line, c.focused, c.enabled), c.expected)
            << "line " << c.line << (c.focused ? " focused" : "") << (c.enabled ? "" : " disabled");
    }
    // Switching a line is what a state-change event tells.
    box.Toggle(0);
    EXPECT_EQ(box.AccessibleLine(0, false, true).state, kBase);
    box.Toggle(2);
    // Switching an indeterminate line checks it; it does not clear it.
    EXPECT_EQ(box.AccessibleLine(2, false, true).state, kBase | state::kChecked);
}

TEST(AccessibleChooserRows, EachRowIsNamedByBothColumnsWhole) {
    FakeListView view;
    CSmartListCtrl list(view);
    ASSERT_TRUE(list.SetColumns({u"Application", u"File or device"}, {200, 400}));
    // 607 characters in all, so a name cut to a short fixed buffer would not compare equal.
    const std::u16string longPath = u"N:\\" + std::u16string(600, u'x') + u".jpg";
    list.AddRow({u"Picture Viewer", longPath}, 0);
    list.AddRow({u"Note Taker", u""}, 1);
    list.SelectFirstRow();
    view.focus = true;
    constexpr std::uint32_t kBase = state::kFocusable | state::kSelectable;
    EXPECT_EQ(AccessibleRow(view, 0),
              (AccessibleItem{u"Picture Viewer, " + longPath, role::kListItem,
                              kBase | state::kSelected | state::kFocused}));
    // An empty second column adds no separator, so the name does not end in a comma.
    EXPECT_EQ(AccessibleRow(view, 1), (AccessibleItem{u"Note Taker", role::kListItem, kBase}));
    view.focus = false;
    // Losing the keyboard focus takes away the focused state only; the row stays selected.
    EXPECT_EQ(AccessibleRow(view, 0).state, kBase | state::kSelected);
    view.enabled = false;
    // Disabling the view removes the focusable and selectable states from its rows as well.
    EXPECT_EQ(AccessibleRow(view, 1).state, state::kUnavailable);
    EXPECT_EQ(AccessibleRow(view, 2), AccessibleItem{});
    EXPECT_EQ(AccessibleRow(view, -1), AccessibleItem{});
}
