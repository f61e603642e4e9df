/*
 * Checks what the main window's logic needs from the list view, the global atom table, window
 * classes, tray icons, menus, messages and timers. Each test gets new ports from its fixture, made
 * by the backend under test, and talks only to the interfaces, so the same expectations hold for
 * every backend. Besides the normal path, the tests pin down the answers to positions, identifiers
 * and names that are not there. Atoms, classes and icons are system-wide or program-wide, so the
 * tests that create them also remove them.
 */
#include "contract/window_ports_contract.h"

#include <string>

using namespace platform;

namespace {

// Two columns and three rows, as the main window's list holds them.
void Fill(IListView& view) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(view.InsertColumn(0, u"Anwendung", 120, kColumnFormatLeft), 0);
    ASSERT_EQ(view.InsertColumn(1, u"Datei", 200, kColumnFormatLeft), 1);
    for (int row = 0; row < 3; ++row) {
        const std::u16string name = u"Row " + std::u16string(1, static_cast<char16_t>(u'0' + row));
        // Passing the current count as the position appends. Row 2 thus gets the name "Row 2", the
        // value 12 and the second text "filec.abc".
        ASSERT_EQ(view.InsertItem(view.GetItemCount(), name, 10 + row), row);
        ASSERT_TRUE(view.SetItemText(row, 1, u"file" + std::u16string(1, u'a' + row) + u".abc"));
    }
}

}  // namespace

TEST_P(ListViewContract, ColumnsAreInsertedAtTheEndAndDeletedUntilNoneIsLeft) {
    IListView& view = View();
    EXPECT_FALSE(view.DeleteColumn(0));
    EXPECT_EQ(view.InsertColumn(0, u"a", 50, kColumnFormatLeft), 0);
    // The return value is the position actually given: asked for 7 with one column there, the view
    // answers 1.
    EXPECT_EQ(view.InsertColumn(7, u"b", 60, kColumnFormatLeft), 1) << "beyond the end appends";
    int width = 0;
    ASSERT_TRUE(view.GetColumnWidth(1, &width));
    EXPECT_EQ(width, 60);
    EXPECT_FALSE(view.GetColumnWidth(2, &width));
    EXPECT_TRUE(view.DeleteColumn(0));
    // Deleting column 0 moves the other one down to 0, so the same call succeeds twice and fails
    // the third time.
    EXPECT_TRUE(view.DeleteColumn(0));
    EXPECT_FALSE(view.DeleteColumn(0));
    EXPECT_FALSE(view.GetColumnWidth(0, &width));
}

TEST_P(ListViewContract, RowsKeepTheirTextsAndValues) {
    IListView& view = View();
    Fill(view);
    EXPECT_EQ(view.GetItemCount(), 3);
    EXPECT_EQ(view.GetItemText(1, 0, 260), u"Row 1");
    EXPECT_EQ(view.GetItemText(2, 1, 260), u"filec.abc");
    std::uint32_t data = 0;
    ASSERT_TRUE(view.GetItemData(2, &data));
    EXPECT_EQ(data, 12u);
    EXPECT_FALSE(view.GetItemData(3, &data));
    EXPECT_FALSE(view.SetItemText(5, 1, u"x"));
    // Reading a row that is not there gives an empty text, so the caller cannot tell it from an
    // empty cell.
    EXPECT_EQ(view.GetItemText(5, 0, 260), u"");
    EXPECT_EQ(view.InsertItem(99, u"last", 0), 3) << "beyond the end appends";
    // A new row starts neither selected nor focused.
    EXPECT_EQ(view.GetItemState(3, lvis::kAll) & (lvis::kSelected | lvis::kFocused), 0u);
    EXPECT_TRUE(view.DeleteAllItems());
    EXPECT_EQ(view.GetItemCount(), 0);
}

TEST_P(ListViewContract, TextsComeBackCutToTheBuffer) {
    IListView& view = View();
    Fill(view);
    ASSERT_TRUE(view.SetItemText(0, 1, u"abcdefghij"));
    // The last argument is a buffer size that includes the terminator: 5 gives four characters, 11
    // just holds all ten, and 260 cuts the 300 below to 259.
    EXPECT_EQ(view.GetItemText(0, 1, 5), u"abcd");  // four characters and the terminator
    EXPECT_EQ(view.GetItemText(0, 1, 11), u"abcdefghij");
    const std::u16string longText(300, u'x');
    ASSERT_TRUE(view.SetItemText(0, 1, longText));
    EXPECT_EQ(view.GetItemText(0, 1, 260), std::u16string(259, u'x'));
}

TEST_P(ListViewContract, OneRowIsSelectedAndOneFocusedAtATime) {
    IListView& view = View();
    Fill(view);
    constexpr std::uint32_t both = lvis::kSelected | lvis::kFocused;
    ASSERT_TRUE(view.SetItemState(1, both, both));
    // Giving row 2 both states takes them from row 1, though nothing clears row 1 explicitly.
    ASSERT_TRUE(view.SetItemState(2, both, both));
    EXPECT_EQ(view.GetItemState(1, both), 0u);
    EXPECT_EQ(view.GetItemState(2, both), both);
    EXPECT_EQ(view.GetItemState(2, lvis::kSelected), lvis::kSelected);

    // Row -1 stands for all rows. The mask names the two states to change and the 0 switches them
    // off.
    ASSERT_TRUE(view.SetItemState(-1, 0, both));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(view.GetItemState(row, both), 0u) << row;
    }
    EXPECT_EQ(view.GetItemState(7, both), 0u);
}

TEST_P(ListViewContract, RowRectanglesFollowTheColumns) {
    IListView& view = View();
    Fill(view);
    Rect bounds0;
    Rect label0;
    Rect bounds1;
    ASSERT_TRUE(view.GetItemRect(0, lvir::kBounds, &bounds0));
    ASSERT_TRUE(view.GetItemRect(0, lvir::kLabel, &label0));
    ASSERT_TRUE(view.GetItemRect(1, lvir::kBounds, &bounds1));
    // The widths 120 and 200 from Fill add up to 320.
    EXPECT_EQ(bounds0.Width(), 320);  // both columns
    EXPECT_EQ(label0.right, bounds0.left + 120) << "the label ends with the first column";
    EXPECT_GE(label0.left, bounds0.left);
    EXPECT_EQ(label0.top, bounds0.top);
    EXPECT_EQ(label0.bottom, bounds0.bottom);
    // The bottom edge is exclusive, so one row's bottom equals the next row's top with no gap or
    // overlap.
    EXPECT_EQ(bounds1.top, bounds0.bottom) << "rows follow each other";
    EXPECT_GT(bounds0.Height(), 0);
    Rect none;
    // Fill makes rows 0 to 2, so 3 is the first position without a rectangle.
    EXPECT_FALSE(view.GetItemRect(3, lvir::kBounds, &none));
}

TEST_P(GlobalAtomsContract, NamesAreSharedWithoutRegardToCaseAndCounted) {
    const std::u16string name = u"[open(\"E:\\FlinkwerkContract.abc\")]";
    const Atom first = atoms->Add(name);
    // Atoms for texts lie from 0xC000 up; smaller numbers are integer atoms.
    ASSERT_GE(first, 0xC000);
    EXPECT_EQ(atoms->Name(first), name);
    std::u16string upper = name;
    // Only a to z are raised, which is enough for this name and changes neither its digits nor its
    // signs.
    for (char16_t& c : upper) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    EXPECT_EQ(atoms->Add(upper), first) << "a second reference to the same atom";
    // Delete returns 0 on success and the atom itself on failure. Two Adds need two Deletes, and
    // the name keeps the spelling of the first Add until the second Delete.
    EXPECT_EQ(atoms->Delete(first), 0);
    EXPECT_EQ(atoms->Name(first), name) << "one reference is left";
    EXPECT_EQ(atoms->Delete(first), 0);
    EXPECT_EQ(atoms->Name(first), u"");
    EXPECT_EQ(atoms->Delete(first), first) << "a deleted atom cannot be deleted again";
}

TEST_P(GlobalAtomsContract, TextsOfMoreThan255CharactersAreRefused) {
    const std::u16string longest(255, u'q');
    const Atom atom = atoms->Add(longest);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(atoms->Name(atom), longest);
    // The system's global table outlives the program, so an atom not deleted here would stay
    // behind.
    EXPECT_EQ(atoms->Delete(atom), 0);
    // One character above the limit of 255 gives 0, which is no atom, rather than a shortened
    // name.
    EXPECT_EQ(atoms->Add(std::u16string(256, u'q')), 0);
}

TEST_P(GlobalAtomsContract, NumbersNameIntegerAtoms) {
    // A "#" followed by a decimal number gives that number as the atom. Nothing is stored or
    // counted for it, so deleting it succeeds.
    EXPECT_EQ(atoms->Add(u"#1234"), 1234);
    EXPECT_EQ(atoms->Delete(1234), 0);
}

TEST_P(WindowPortsContract, AClassIsRegisteredOnceUntilItIsUnregistered) {
    IWindowClasses& classes = rig->Classes();
    DialogClassSpec spec;
    spec.name = u"FlinkwerkContractClass";
    spec.style = cs::kVRedraw | cs::kHRedraw | cs::kDblClks;
    spec.windowExtraBytes = kDialogWindowExtra;
    spec.iconResource = 100;
    // A class background given as a system colour is the colour's number plus one, so that colour
    // 0 is not taken for no brush.
    spec.background = kColorWindow + 1;
    ASSERT_NE(classes.RegisterDialogClass(spec), 0);
    // The name is still taken, so the second attempt returns 0 and leaves the first registration
    // in place, as the next line shows.
    EXPECT_EQ(classes.RegisterDialogClass(spec), 0);
    EXPECT_TRUE(classes.UnregisterByName(spec.name));
    EXPECT_FALSE(classes.UnregisterByName(spec.name));
    // After unregistering, the name is free again; the last line frees it once more for later
    // tests.
    ASSERT_NE(classes.RegisterDialogClass(spec), 0);
    EXPECT_TRUE(classes.UnregisterByName(spec.name));
}

namespace {

// Builds the same icon for each test; only the identifier differs, and it is what Add, Delete and
// UseVersion4 go by.
TrayIconData ContractIcon(std::uint32_t id) {
    TrayIconData icon;
    icon.id = id;
    icon.flags = nif::kMessage | nif::kIcon | nif::kTip;
    icon.callbackMessage = 0x0401;
    icon.iconResource = 100;
    icon.tip = u"Flinkwerk contract";
    return icon;
}

}  // namespace

TEST_P(WindowPortsContract, AnIconIsAddedOnceAndDeletedOnce) {
    ITrayIcons& tray = rig->Tray();
    const TrayIconData icon = ContractIcon(100);
    ASSERT_TRUE(tray.Add(icon));
    EXPECT_FALSE(tray.Add(icon)) << "a second icon with the same identifier";
    // The refused second Add left nothing behind, so one Delete removes the icon and the next
    // finds none.
    EXPECT_TRUE(tray.Delete(100));
    EXPECT_FALSE(tray.Delete(100));
}

TEST_P(WindowPortsContract, OnlyAnIconThatIsThereTakesTheKeyboardsNotifications) {
    ITrayIcons& tray = rig->Tray();
    EXPECT_FALSE(tray.UseVersion4(101)) << "no such icon";
    ASSERT_TRUE(tray.Add(ContractIcon(101)));
    // The call needs the icon to be in place, so it comes after Add; before that and after Delete
    // it returns false.
    EXPECT_TRUE(tray.UseVersion4(101));
    EXPECT_TRUE(tray.Delete(101));
    EXPECT_FALSE(tray.UseVersion4(101)) << "the icon has gone";
}

namespace {

// Lists the item identifiers by position, so one comparison checks content, order and count. A
// separator shows as 0 and an item that opens a popup as kNoMenuItem.
std::vector<std::uint32_t> Ids(IMenu& menu) {
    std::vector<std::uint32_t> ids;
    for (int position = 0; position < menu.ItemCount(); ++position) {
        ids.push_back(menu.ItemId(position));
    }
    return ids;
}

}  // namespace

TEST_P(WindowContract, AMenuResourceHoldsItsPopupWithCommandsAndASeparator) {
    // The resource is a bar with a single popup; the commands sit one level down, in SubMenu(0).
    std::unique_ptr<IMenu> menu = rig->Menus().LoadMenuResource(kTrayMenuResource);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Ids(*menu), std::vector<std::uint32_t>{kNoMenuItem}) << "a popup has no command";
    std::unique_ptr<IMenu> popup = menu->SubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Ids(*popup), (std::vector<std::uint32_t>{kOpenCommand, 0, kExitCommand}));
    // The popup has positions 0 to 2; 3 and -1 lie just outside on either side and give
    // kNoMenuItem.
    EXPECT_EQ(popup->ItemId(3), kNoMenuItem) << "past the end";
    EXPECT_EQ(popup->ItemId(-1), kNoMenuItem);
    EXPECT_EQ(popup->SubMenu(0), nullptr) << "a command is no popup";
    EXPECT_EQ(menu->SubMenu(1), nullptr);
    // An unknown resource gives a null pointer, so callers have to check before using the menu.
    EXPECT_EQ(rig->Menus().LoadMenuResource(999), nullptr);
}

TEST_P(WindowContract, ItemsAreRemovedByPositionAndAppendedAtTheEnd) {
    std::unique_ptr<IMenu> menu = rig->Menus().LoadMenuResource(kTrayMenuResource);
    ASSERT_NE(menu, nullptr);
    std::unique_ptr<IMenu> popup = menu->SubMenu(0);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->RemoveAt(1));
    EXPECT_EQ(Ids(*popup), (std::vector<std::uint32_t>{kOpenCommand, kExitCommand}));
    // Removing the separator moved the exit command from position 2 to 1, so position 2 is now
    // past the end.
    EXPECT_FALSE(popup->RemoveAt(2));
    EXPECT_TRUE(popup->AppendSeparator());
    EXPECT_TRUE(popup->AppendItem(40000, u"Über"));
    EXPECT_EQ(Ids(*popup), (std::vector<std::uint32_t>{kOpenCommand, kExitCommand, 0, 40000}));

    // Every load is a menu of its own: the changes above are not in it.
    std::unique_ptr<IMenu> again = rig->Menus().LoadMenuResource(kTrayMenuResource);
    ASSERT_NE(again, nullptr);
    std::unique_ptr<IMenu> againPopup = again->SubMenu(0);
    ASSERT_NE(againPopup, nullptr);
    EXPECT_EQ(againPopup->ItemCount(), 3);
}

TEST_P(WindowContract, TheSystemMenuIsTheWindowsOwnAndKeepsItsChanges) {
    std::unique_ptr<IMenu> system = rig->Menus().SystemMenu();
    ASSERT_NE(system, nullptr);
    // Each removal moves the rest up, so taking position 0 until the count is 0 empties the menu
    // whatever it held at first.
    while (system->ItemCount() > 0) {
        ASSERT_TRUE(system->RemoveAt(0));
    }
    EXPECT_TRUE(system->AppendSeparator());
    EXPECT_TRUE(system->AppendItem(0x0010, u"About"));
    // A second object for the system menu shows the changes made through the first, unlike a menu
    // loaded twice from a resource.
    std::unique_ptr<IMenu> seenAgain = rig->Menus().SystemMenu();
    ASSERT_NE(seenAgain, nullptr);
    EXPECT_EQ(Ids(*seenAgain), (std::vector<std::uint32_t>{0, 0x0010}));
}

TEST_P(WindowContract, ShowAndHideChangeTheVisibility) {
    IWindow& window = rig->Window();
    window.Show(sw::kShow);
    EXPECT_TRUE(window.IsVisible());
    window.Show(sw::kHide);
    EXPECT_FALSE(window.IsVisible());
}

TEST_P(WindowContract, PostedMessagesArriveInOrderWithTheirParameters) {
    IWindow& window = rig->Window();
    // The negative lParam checks that the sign survives the way through the queue.
    EXPECT_TRUE(window.Post(wm::kUser + 1, 0x1234, -5));
    EXPECT_TRUE(window.Post(wm::kClose, 0, 0));
    EXPECT_EQ(rig->TakePosted(),
              (std::vector<WindowRig::Posted>{{wm::kUser + 1, 0x1234, -5}, {wm::kClose, 0, 0}}));
    // The first TakePosted emptied the queue, so nothing is reported twice.
    EXPECT_TRUE(rig->TakePosted().empty());
}

TEST_P(WindowContract, TimersAreSetByTheirIdentifierAndKilledOnce) {
    ITimers& timers = rig->Timers();
    EXPECT_EQ(timers.Set(99, 60000), 99u);
    // The identifier names the timer. Setting 99 twice leaves one timer, which is why the first
    // Kill(99) below succeeds and the second fails.
    EXPECT_EQ(timers.Set(99, 30000), 99u) << "setting again replaces it";
    EXPECT_EQ(timers.Set(7, 60000), 7u);
    EXPECT_TRUE(timers.Kill(99));
    EXPECT_FALSE(timers.Kill(99)) << "already killed";
    EXPECT_FALSE(timers.Kill(1234)) << "never set";
    // Timer 7 is still there after the calls for 99, so timers with different identifiers do not
    // affect each other.
    EXPECT_TRUE(timers.Kill(7));
}
