// The main window as the view of the agent core, over a recorded core: the tray icon and its
// menu, the system menu, the chooser's rows and columns, DPI, and the user's requests that it
// passes on. What the core decides (start, end, visibility) is tested in agent_core_test.cpp.
#include <set>

#include <gtest/gtest.h>

#include "platform/dialog.h"
#include "platform/fake/row_canvas_fake.h"
#include "support/agent_rig.h"
#include "support/launcher_entry.h"
#include "support/text.h"

using platform::FakeMenuItem;
using platform::FakeWindow;
using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuSeparator;
namespace wm = platform::wm;
namespace nin = platform::nin;

namespace {

// Serves both as the menu resource and as the expected result, so a change here moves both sides
// of the comparison together. The ids are 57664, 32820, 32771, a separator and 32870; a test also
// reads the text at index 1.
std::vector<FakeMenuItem> GermanTrayMenu() {
    return {MenuItem(57664, u"Inf&o \u00fcber..."), MenuItem(32820, u"In den Vordergrund"),
            MenuItem(32771, u"In den Hintergrund"), MenuSeparator(), MenuItem(32870, u"&Beenden")};
}

// Reduces a menu to its ids, with 0 for a separator, so that two menus compare by order and by the
// place of their separators while texts are left out. GermanTrayMenu gives 57664, 32820, 32771, 0,
// 32870.
std::vector<std::uint32_t> Ids(const std::vector<FakeMenuItem>& items) {
    std::vector<std::uint32_t> ids;
    for (const FakeMenuItem& item : items) {
        ids.push_back(item.separator ? 0 : item.id);
    }
    return ids;
}

}  // namespace

class SteckwartDlgTest : public ::testing::Test {
protected:
    SteckwartDlgTest() {
        texts.texts = {
            {10017, u"Anwendung"}, {10018, u"Datei / Ger\u00e4t"}, {10023, u"Flinkwerk Agent"}};
        modules.ownImage.strings = {{201, u"&Info \u00fcber Steckwart..."}};
        menus.resources[203].items = {MenuPopup(u"Tray", GermanTrayMenu())};
    }

    SteckwartPorts Ports() { return rig.ViewPorts(core, dialogs); }

    // A notification of the icon, and the step it posts for the menu.
    std::intptr_t Notify(std::uintptr_t wParam, std::intptr_t lParam) {
        const std::optional<std::intptr_t> answer = dialog->OnMessage(0x0401, wParam, lParam);
        Pump();
        // An unhandled message becomes -1, so a test that expects 0 also proves that the dialog
        // took the notification.
        return answer.value_or(-1);
    }

    // A click on the notification-area icon, and the step it posts for the menu.
    void ClickIcon(std::intptr_t button) {
        // Uses the older layout, with the icon's id in wParam and the bare mouse message in
        // lParam. The dialog must accept it even when the icon has been switched to version 4.
        EXPECT_EQ(dialog->OnMessage(0x0401, 100, button), 0);
        Pump();
    }

    // Hands the window the steps it posted to itself (the boxes' and the menu's), as its message
    // loop would; the others stay in `window.posted`.
    void Pump() {
        for (bool again = true; again;) {
            again = false;
            std::vector<FakeWindow::Posted> posted = std::move(window.posted);
            window.posted.clear();
            for (const FakeWindow::Posted& message : posted) {
                if (message.message == CSteckwartDlg::kShowBoxMessage ||
                    message.message == CSteckwartDlg::kOpenTrayMenuMessage) {
                    dialog->OnMessage(message.message, message.wParam, message.lParam);
                    again = true;
                } else {
                    window.posted.push_back(message);
                }
            }
        }
    }

    std::optional<std::intptr_t> Command(std::uint32_t id, std::uint32_t code = 0,
                                         std::intptr_t control = 0) {
        // Packs the arguments as the system does for a command: notification code in the high
        // word, id in the low word, sender's handle in lParam. Id 32820 (0x8034) with code 1
        // becomes 0x00018034. An empty result means the dialog left the message to the default
        // processing.
        return dialog->OnMessage(wm::kCommand, (code << 16) | id, control);
    }

    // The dialog as start-up runs it: constructed, initialised, painted once.
    CSteckwartDlg& Running() {
        dialog.reset();
        dialog = std::make_unique<CSteckwartDlg>(Ports());
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->OnPaint();
        window.posted.clear();
        window.shows.clear();
        core.requests.clear();
        return *dialog;
    }

    AgentRig rig;
    FakeWindow& window = rig.window;
    platform::FakeTrayIcons& tray = rig.tray;
    platform::FakeMenus& menus = rig.menus;
    platform::FakeTimers& timers = rig.timers;
    platform::FakeListView& listView = rig.listView;
    platform::FakeModules& modules = rig.modules;
    platform::FakeTextLoader& texts = rig.texts;
    RecordedCore core;
    RecordedDialogs dialogs;
    std::unique_ptr<CSteckwartDlg> dialog;
};

TEST_F(SteckwartDlgTest, InitialisationSetsUpMenuIconsAndTrayAndStartsNothing) {
    CSteckwartDlg dlg(Ports());
    EXPECT_EQ(dlg.OnQueryDragIcon(), 0x1234u);
    EXPECT_TRUE(dlg.OnInitDialog());

    ASSERT_EQ(menus.systemMenu->items.size(), 2u);
    EXPECT_TRUE(menus.systemMenu->items[0].separator);
    EXPECT_EQ(menus.systemMenu->items[1].id, 0x0010u);
    EXPECT_EQ(menus.systemMenu->items[1].text, u"&Info \u00fcber Steckwart...");

    EXPECT_EQ(window.bigIcon, 0x1234u);
    EXPECT_EQ(window.smallIcon, 0x1234u);

    ASSERT_EQ(tray.icons.count(100), 1u);
    const platform::TrayIconData& icon = tray.icons[100];
    EXPECT_EQ(icon.flags, 0x87u);  // NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP
    EXPECT_EQ(icon.callbackMessage, 0x0401u);
    EXPECT_EQ(icon.iconResource, 100u);
    EXPECT_EQ(icon.tip, u"Flinkwerk Agent");
    EXPECT_TRUE(texts.missing.empty());

    // The chooser's list waits until it is needed.
    EXPECT_EQ(rig.controlsMaker.makes, 0);
    EXPECT_TRUE(listView.columns.empty());

    // The agent's life is the core's: the window starts no timer, registers nothing, shows and
    // hides nothing of itself.
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_TRUE(rig.notifications.deviceClasses.empty());
    EXPECT_TRUE(core.requests.empty());
    EXPECT_TRUE(window.shows.empty());
}

TEST_F(SteckwartDlgTest, TheIconAsksForTheStandardTooltipOnceItRunsWithVersion4) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        tray.icons.clear();
        tray.refuseVersion4 = refused;
        Running();
        ASSERT_EQ(tray.icons.count(100), 1u);
        EXPECT_EQ((tray.icons[100].flags & 0x80u) != 0, !refused);  // NIF_SHOWTIP
        EXPECT_EQ(tray.icons[100].flags & 0x07u, 0x07u);
        EXPECT_EQ(tray.icons[100].tip, u"Flinkwerk Agent");
    }
    // The shell restarted: the icon comes back with the tooltip's flag again.
    tray.refuseVersion4 = false;
    CSteckwartDlg& dlg = Running();
    tray.icons.clear();
    dlg.OnTaskbarCreated();
    EXPECT_EQ(tray.icons[100].flags & 0x80u, 0x80u);
}

TEST_F(SteckwartDlgTest, ColumnsGrowWithTheMonitorsDpi) {
    window.dpi = 144;
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    dlg.OnDpiChanged(144, platform::Rect{0, 0, 750, 390});  // before the list: nothing to widen
    dlg.Show();
    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].width, 300);
    EXPECT_EQ(listView.columns[1].width, 600);

    const platform::Rect suggested{10, 20, 1010, 520};
    dlg.OnDpiChanged(192, suggested);
    EXPECT_EQ(window.bounds, suggested);
    EXPECT_EQ(listView.columns[0].width, 400);
    EXPECT_EQ(listView.columns[1].width, 800);
    EXPECT_EQ(listView.columns[0].title, u"Anwendung");  // the columns stay, only wider
}

// The separator must stay away together with the item, or the system menu would end in an empty
// section. The second half puts the text back, so the absent system menu is the sole reason left
// for adding nothing.
TEST_F(SteckwartDlgTest, SystemMenuGetsNothingWithoutTheTextOrWithoutASystemMenu) {
    modules.ownImage.strings.clear();
    CSteckwartDlg(Ports()).OnInitDialog();
    EXPECT_TRUE(menus.systemMenu->items.empty());

    modules.ownImage.strings = {{201, u"About"}};
    menus.hasSystemMenu = false;
    CSteckwartDlg(Ports()).OnInitDialog();
    EXPECT_TRUE(menus.systemMenu->items.empty());
}

// The shell's tooltip field holds 128 UTF-16 units including the terminator, which leaves 127 for
// text. The limit counts units, not visible characters.
TEST_F(SteckwartDlgTest, TooltipIsCutTo127Characters) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    // One character made of two UTF-16 units. In the last case 126 units precede it, so a cut at
    // 127 would keep its first half alone; that half is dropped too and 126 units remain.
    const std::u16string pair = u"\U0001F600";
    const Case cases[] = {
        {u"", u""},
        {std::u16string(127, u'a'), std::u16string(127, u'a')},
        {std::u16string(128, u'b'), std::u16string(127, u'b')},
        {std::u16string(300, u'c'), std::u16string(127, u'c')},
        // A cut through a surrogate pair takes the whole pair away.
        {std::u16string(126, u'd') + pair + u"e", std::u16string(126, u'd')},
    };
    for (const Case& c : cases) {
        // Emptied in each round, so that the icon found below was added by this round's dialog and
        // not left over from an earlier one.
        tray.icons.clear();
        texts.texts[10023] = c.text;
        CSteckwartDlg(Ports()).OnInitDialog();
        ASSERT_EQ(tray.icons.count(100), 1u);
        EXPECT_EQ(tray.icons[100].tip, c.expected) << c.text.size();
    }
}

TEST_F(SteckwartDlgTest, MissingTextsGiveEmptyTitlesAndTooltipAfterTheLoadersReport) {
    texts.texts.clear();
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    EXPECT_EQ(tray.icons[100].tip, u"");
    dlg.Show();
    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].title, u"");
    EXPECT_EQ(texts.missing, (std::vector<std::uint32_t>{10023, 10017, 10018}));
}

// The chooser's list comes into being the first time it is needed: when the window first shows,
// or when the first rows come before that. It gets its columns then, and the first show after it
// gives the focus where the dialog manager gives it at a dialog's start (the list is the first
// control with a tab stop). A template run as it stands made the list with the window.
TEST_F(SteckwartDlgTest, TheChoosersListIsMadeWithItsColumnsTheFirstTimeItIsNeeded) {
    struct Case {
        const char* what;
        bool madeByTemplate;
        bool refused;
        bool rowsFirst;
        bool madeAtInit;
        int focusMoves;  // after the first show
    };
    for (const Case& c : std::vector<Case>{
             {"the first show", false, false, false, false, 1},
             {"the first rows, before the show", false, false, true, false, 1},
             {"the template", true, false, false, true, 0},
             {"refused", false, true, true, false, 0},
         }) {
        SCOPED_TRACE(c.what);
        AgentRig own;
        own.texts.texts = texts.texts;
        own.controlsMaker.exists = c.madeByTemplate;
        own.controlsMaker.refuse = c.refused;
        CSteckwartDlg dlg(own.ViewPorts(core, dialogs));
        dlg.OnInitDialog();
        EXPECT_EQ(own.listView.columns.size(), c.madeAtInit ? 2u : 0u);
        dlg.Hide();  // the first paint
        if (c.rowsFirst) {
            EXPECT_EQ(own.list.AddRow({u"Sample", u"M:\\data.abc"}, 0), !c.refused);
            own.list.SelectFirstRow();
        }
        dlg.Show();
        EXPECT_TRUE(dlg.IsShown());
        const std::size_t columns = c.refused ? 0u : 2u;
        ASSERT_EQ(own.listView.columns.size(), columns);
        if (columns != 0) {
            EXPECT_EQ(own.listView.columns[0].title, u"Anwendung");
            EXPECT_EQ(own.listView.columns[1].width, 400);
        }
        EXPECT_EQ(own.listView.GetItemCount(), c.rowsFirst && !c.refused ? 1 : 0);
        EXPECT_EQ(own.window.firstTabStopFocused, c.focusMoves);
        // Later shows leave the focus where the user had it; the list is made once.
        const int makes = own.controlsMaker.makes;
        dlg.Hide();
        dlg.Show();
        EXPECT_EQ(own.window.firstTabStopFocused, c.focusMoves);
        EXPECT_EQ(own.listView.columns.size(), columns);
        EXPECT_EQ(own.controlsMaker.makes, makes + (c.refused ? 1 : 0))
            << "tried again only when refused";
    }
}

// An empty list that was never made answers as one, and emptying it makes nothing.
TEST_F(SteckwartDlgTest, TheChoosersListNotMadeYetReadsAsAnEmptyList) {
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    rig.list.Clear();
    EXPECT_EQ(rig.list.RowCount(), 0);
    EXPECT_EQ(rig.list.GetSelectedRow(), -1);
    std::uint32_t value = 7;
    EXPECT_FALSE(rig.list.GetRowValue(0, &value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(rig.controlsMaker.makes, 0);
}

// The view does what the core decides, and tells it of every paint; it decides nothing of its
// window's visibility itself.
TEST_F(SteckwartDlgTest, TheViewShowsHidesAndRaisesAsTheCoreAsksAndReportsItsPaints) {
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    dlg.OnPaint();
    dlg.OnPaint();
    EXPECT_EQ(core.requests, (std::vector<std::string>{"painted", "painted"}));
    EXPECT_TRUE(window.shows.empty());

    EXPECT_TRUE(dlg.IsShown()) << "a dialog is shown at its creation";
    dlg.Hide();
    EXPECT_FALSE(dlg.IsShown());
    dlg.Show();
    EXPECT_TRUE(dlg.IsShown());
    dlg.BringToFront();
    EXPECT_EQ(window.shows, (std::vector<int>{0, 5}));
    EXPECT_EQ(window.foregroundRequests, 1);
}

TEST_F(SteckwartDlgTest, OnlyMenusAcceleratorsAndButtonClicksAreCommands) {
    struct Case {
        const char* name;
        std::uint32_t id;
        std::uint32_t code;
        std::intptr_t control;
        bool command;
    };
    const Case cases[] = {
        {"menu", 32820, 0, 0, true},
        {"accelerator", 32820, 1, 0, true},
        {"button click", 32820, 0, 0x4711, true},
        {"list box selection change", 32820, 1, 0x4711, false},   // LBN_SELCHANGE
        {"combo box selection change", 32820, 1, 0x4712, false},  // CBN_SELCHANGE
        {"other control notification", 32820, 5, 0x4711, false},
        {"other code without control", 32820, 2, 0, false},
        {"command without handler", 32864, 0, 0, false},
        {"the list's id", 1000, 0, 0, false},
    };
    for (const Case& c : cases) {
        CSteckwartDlg& dlg = Running();
        EXPECT_EQ(Command(c.id, c.code, c.control).has_value(), c.command) << c.name;
        EXPECT_EQ(core.requests == std::vector<std::string>{"show"}, c.command) << c.name;
        (void)dlg;
    }
}

TEST_F(SteckwartDlgTest, MessagesThatAreNotTheWindowsGoToTheDefaultProcessing) {
    CSteckwartDlg& dlg = Running();
    EXPECT_FALSE(dlg.OnMessage(0x0200, 0, 0).has_value());                // WM_MOUSEMOVE
    EXPECT_FALSE(dlg.OnMessage(wm::kSysCommand, 0xF060, 0).has_value());  // SC_CLOSE
    EXPECT_FALSE(dlg.OnMessage(wm::kSysCommand, 0x0020, 0).has_value());
    EXPECT_TRUE(dlg.OnMessage(wm::kSysCommand, 0x0010, 0).has_value());
    // The low four bits belong to the system and may carry anything, so 0x0017 has to be taken as
    // 0x0010. 0x0020 differs above those bits and goes to the default processing.
    EXPECT_TRUE(dlg.OnMessage(wm::kSysCommand, 0x0017, 0).has_value());
    EXPECT_FALSE(dlg.OnMessage(wm::kTimer, 96, 0).has_value());
    // The right notification from the wrong control, and in the next check the right control with
    // another notification: both must match before the dialog acts. Notification codes are
    // negative numbers carried unsigned, hence the cast there.
    EXPECT_FALSE(dlg.OnNotify(1001, platform::nm::kDblClk).has_value());
    EXPECT_FALSE(dlg.OnNotify(1000, static_cast<std::uint32_t>(-2)).has_value());  // NM_CLICK
    EXPECT_TRUE(window.posted.empty());
    EXPECT_FALSE(window.endResult.has_value());
}

TEST_F(SteckwartDlgTest, SendToBackEscapeAndCloseAskTheCoreToHideAndEndNothing) {
    for (std::uint32_t message : {0u, 1u, 2u}) {
        CSteckwartDlg& dlg = Running();
        if (message == 0) {
            Command(32771);
        } else if (message == 1) {
            Command(2);
        } else {
            dlg.OnMessage(wm::kClose, 0, 0);
        }
        EXPECT_EQ(core.requests, std::vector<std::string>{"hide"}) << message;
        EXPECT_FALSE(window.endResult.has_value());
        EXPECT_EQ(tray.icons.count(100), 1u);
    }
}

// Exit is the core's; the core then has the view go quiet (every loop of its own closes, the
// icon goes) and close, and the close ends the dialog.
TEST_F(SteckwartDlgTest, ExitGoesToTheCoreWhichQuietsAndClosesTheView) {
    CSteckwartDlg& dlg = Running();
    ASSERT_TRUE(Command(32870).has_value());
    EXPECT_EQ(core.requests, std::vector<std::string>{"exit"});
    EXPECT_EQ(tray.icons.count(100), 1u) << "the view ends nothing of itself";

    dlg.Quiet();
    EXPECT_TRUE(dlg.Exiting());
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(dialogs.endRequests, 1);
    EXPECT_EQ(menus.endRequests, 1);
    dlg.Quiet();
    EXPECT_EQ(dialogs.endRequests, 1) << "once";
    EXPECT_EQ(tray.deletes, 1);

    dlg.Close();
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    EXPECT_FALSE(window.endResult.has_value());
    dlg.OnMessage(wm::kClose, 0, 0);  // the close request it posted
    EXPECT_EQ(window.endResult, 2);
}

TEST_F(SteckwartDlgTest, AClickOnTheIconShowsTheMenuAndPostsTheChosenCommand) {
    for (std::intptr_t button :
         {std::intptr_t{wm::kRButtonDown}, std::intptr_t{wm::kLButtonDown}}) {
        menus.tracked.clear();
        window.posted.clear();
        menus.choose = [](const std::vector<FakeMenuItem>&) { return 32820u; };
        CSteckwartDlg& dlg = Running();
        // A baseline, because the count of foreground requests runs on over both rounds of the
        // loop.
        const int foreground = window.foregroundRequests;
        EXPECT_EQ(dlg.OnMessage(0x0401, 100, button), 0);
        // The handler merely posts a step and returns, and the menu opens when Pump delivers it. A
        // menu runs a message loop of its own, which would otherwise hold up the notification
        // until the user had chosen.
        EXPECT_TRUE(menus.tracked.empty()) << "not inside the shell's notification";
        EXPECT_EQ(window.posted,
                  (std::vector<FakeWindow::Posted>{{CSteckwartDlg::kOpenTrayMenuMessage, 0, 0}}));
        Pump();
        // The window has to come to the foreground before its menu opens; Windows otherwise leaves
        // a notification icon's menu standing when the user clicks elsewhere.
        EXPECT_EQ(window.foregroundRequests, foreground + 1);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), Ids(GermanTrayMenu()));
        EXPECT_EQ(menus.tracked[0].items[1].text, u"In den Vordergrund");
        EXPECT_EQ(menus.tracked[0].flags,
                  0x019Au);  // RETURNCMD NONOTIFY RIGHTALIGN VCENTER RBUTTON
        EXPECT_EQ(menus.tracked[0].at.x, 640);
        EXPECT_EQ(menus.tracked[0].at.y, 1000);
        // The flags make the menu return the choice instead of sending it, so the dialog posts the
        // command itself, and it runs after the menu has been closed and destroyed.
        EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32820, 0}}));
        EXPECT_EQ(menus.loaded, menus.destroyed);
    }
}

TEST_F(SteckwartDlgTest, ADismissedMenuPostsNothing) {
    Running();
    // Nothing is set in `menus.choose`, so the fake menu closes without a choice. No command may
    // be posted for that, not even one with id 0.
    ClickIcon(wm::kRButtonDown);
    EXPECT_EQ(menus.tracked.size(), 1u);
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, WithoutMenu203AClickOnlyBringsTheWindowForward) {
    menus.resources.clear();
    Running();
    ClickIcon(wm::kRButtonDown);
    // The foreground request is made although there is no menu to load, and the missing resource
    // ends the step without an error box.
    EXPECT_EQ(window.foregroundRequests, 1);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, TheItemWithoutHandlerGoesWithItsFollowerUnlessItIsLast) {
    struct Case {
        std::vector<FakeMenuItem> items;
        std::vector<std::uint32_t> shown;
    };
    // The first item with id 32864 goes together with whatever follows it, separator or not. In
    // the second case 32864 and 32820 go and 57664, 32870 remain. As the last item it has no
    // follower and stays, and an empty submenu is still opened, with no items.
    const Case cases[] = {
        {{MenuItem(32864, u"x"), MenuSeparator(), MenuItem(32870, u"e")}, {32870}},
        {{MenuItem(57664, u"a"), MenuItem(32864, u"x"), MenuItem(32820, u"f"),
          MenuItem(32870, u"e")},
         {57664, 32870}},
        {{MenuItem(57664, u"a"), MenuItem(32864, u"x"), MenuItem(32870, u"e")}, {57664}},
        {{MenuItem(57664, u"a"), MenuItem(32870, u"e"), MenuItem(32864, u"x")},
         {57664, 32870, 32864}},
        {{MenuItem(32864, u"x")}, {32864}},
        // Only the first one is taken away.
        {{MenuItem(32864, u"x"), MenuItem(1, u"y"), MenuItem(32864, u"x2"), MenuItem(2, u"z")},
         {32864, 2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        menus.resources[203].items = {MenuPopup(u"Tray", c.items)};
        menus.tracked.clear();
        Running();
        ClickIcon(wm::kLButtonDown);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), c.shown);
    }
}

TEST_F(SteckwartDlgTest, AMenuWithoutSubmenuShowsNothing) {
    // The items lie at the top level here, without a popup around them. The loaded menu must be
    // destroyed on this early way out as well, which the equal counts show.
    menus.resources[203].items = GermanTrayMenu();
    Running();
    ClickIcon(wm::kRButtonDown);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_EQ(menus.loaded, menus.destroyed);
}

TEST_F(SteckwartDlgTest, ADoubleClickOnTheIconBringsTheWindowToTheFront) {
    CSteckwartDlg& dlg = Running();
    timers.log.clear();
    EXPECT_EQ(dlg.OnMessage(0x0401, 100, wm::kLButtonDblClk), 0);
    // Two effects with different timing: the command is posted at once, and a foreground request
    // follows 200 milliseconds later by timer 97. The posted command is not delivered in this
    // test, so the one request counted below comes from the timer.
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32820, 0}}));
    EXPECT_EQ(timers.log, std::vector<std::string>{"set 97 200"}) << "the thread does not sleep";
    EXPECT_EQ(window.foregroundRequests, 0);
    ASSERT_TRUE(dlg.OnMessage(wm::kTimer, 97, 0).has_value());
    EXPECT_EQ(window.foregroundRequests, 1);
    // The timer repeats by nature, so the handler stops it on its first tick; otherwise the window
    // would be pulled forward every 200 milliseconds.
    EXPECT_EQ(timers.log, (std::vector<std::string>{"set 97 200", "kill 97"}));
    EXPECT_TRUE(menus.tracked.empty());
}

TEST_F(SteckwartDlgTest, OtherMouseMessagesOnTheIconDoNothing) {
    CSteckwartDlg& dlg = Running();
    // Mouse move, the release of either button, a right double click and a middle press. They are
    // answered with 0 like the handled ones, yet start neither a menu nor a command.
    for (std::intptr_t message : {0x0200, 0x0202, 0x0205, 0x0206, 0x0207}) {
        EXPECT_EQ(dlg.OnMessage(0x0401, 100, message), 0);
    }
    EXPECT_EQ(window.foregroundRequests, 0);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_TRUE(menus.tracked.empty());
}

// The notification area's keyboard selection (Win+B, the arrows, then Space, Enter, Shift+F10 or
// the menu key) reaches the icon as the shell's version-4 notifications: the event in the low
// word of lParam, the icon in the high word, the icon's place on the screen in wParam.
TEST_F(SteckwartDlgTest, TheKeyboardsSelectionOfTheIconOpensTheMenuAtTheIcon) {
    constexpr std::intptr_t kIcon = std::intptr_t{100} << 16;
    // Packs a screen position as x in the low and y in the high word. Going through 16 bits
    // matters for negative places: -100 becomes 0xFF9C and with y 780 gives 0x030CFF9C. The dialog
    // must read each half back as signed, or the menu would open far to the right.
    auto at = [](int x, int y) {
        return static_cast<std::uintptr_t>(static_cast<std::uint16_t>(x)) |
               (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(y)) << 16);
    };
    struct Case {
        const char* what;
        std::intptr_t event;
        int x;
        int y;
    };
    for (const Case& c : {Case{"Space or Enter", nin::kKeySelect, 1200, 780},
                          Case{"Shift+F10 or the menu key", nin::kContextMenu, 1200, 780},
                          Case{"an icon left of the primary screen", nin::kKeySelect, -100, 780}}) {
        SCOPED_TRACE(c.what);
        menus.tracked.clear();
        window.posted.clear();
        tray.focusReturns.clear();
        menus.choose = [](const std::vector<FakeMenuItem>&) { return 32870u; };
        Running();
        ASSERT_EQ(tray.version4.count(100), 1u) << "the icon asks for the keyboard's events";
        const int foreground = window.foregroundRequests;
        EXPECT_EQ(Notify(at(c.x, c.y), c.event | kIcon), 0);
        EXPECT_EQ(window.foregroundRequests, foreground + 1);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), Ids(GermanTrayMenu()));
        EXPECT_EQ(menus.tracked[0].at.x, c.x);
        EXPECT_EQ(menus.tracked[0].at.y, c.y);
        EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32870, 0}}));
        // A chosen command keeps the focus with the agent. It goes back to the notification area
        // when the menu is dismissed, as the last part of this test shows.
        EXPECT_TRUE(tray.focusReturns.empty());
    }

    // Escape gives the keyboard back to the notification area.
    menus.tracked.clear();
    window.posted.clear();
    tray.focusReturns.clear();
    // Takes the choice away again, so the menu closes as it does on Escape.
    menus.choose = nullptr;
    Running();
    Notify(at(1200, 780), nin::kKeySelect | kIcon);
    EXPECT_EQ(menus.tracked.size(), 1u);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_EQ(tray.focusReturns, std::vector<std::uint32_t>{100});
}

TEST_F(SteckwartDlgTest, AClickOpensOneMenuThoughTheShellAlsoTellsOfTheClicksEnd) {
    CSteckwartDlg& dlg = Running();
    // A right click: press, release, context menu. Only the press opens the menu.
    for (std::intptr_t event : {std::intptr_t{wm::kRButtonDown}, std::intptr_t{0x0205},
                                std::intptr_t{nin::kContextMenu}}) {
        // Each event is pumped on its own, so the menu has opened and closed before the release
        // arrives. The context-menu event at the end belongs to the same click and must not open
        // it a second time.
        Notify(0, event | (std::intptr_t{100} << 16));
    }
    EXPECT_EQ(menus.tracked.size(), 1u);
    // A left click: press, release, NIN_SELECT.
    for (std::intptr_t event :
         {std::intptr_t{wm::kLButtonDown}, std::intptr_t{0x0202}, std::intptr_t{nin::kSelect}}) {
        Notify(0, event | (std::intptr_t{100} << 16));
    }
    EXPECT_EQ(menus.tracked.size(), 2u);
    // The menu key afterwards opens it again.
    Notify(0, nin::kContextMenu | (std::intptr_t{100} << 16));
    // The same event that was ignored after the right click opens the menu here, because no press
    // came before it. The dialog therefore has to forget a press once its closing event has been
    // seen.
    EXPECT_EQ(menus.tracked.size(), 3u);
    // What the shell tells while the menu is open (its loop delivers it) opens no second menu
    // and gives the keyboard nowhere else.
    menus.choose = [&](const std::vector<FakeMenuItem>&) {
        // Runs while the menu is open and calls the handler without pumping. A step wrongly posted
        // here would be delivered by the outer Pump afterwards and show up as a fifth menu.
        dlg.OnMessage(0x0401, 0, nin::kKeySelect | (std::intptr_t{100} << 16));
        dlg.OnMessage(0x0401, 0, wm::kLButtonDown | (std::intptr_t{100} << 16));
        return 0u;
    };
    tray.focusReturns.clear();
    Notify(0, nin::kKeySelect | (std::intptr_t{100} << 16));
    EXPECT_EQ(menus.tracked.size(), 4u);
    EXPECT_EQ(tray.focusReturns, std::vector<std::uint32_t>{100}) << "once, for the Escape";
}

TEST_F(SteckwartDlgTest, TheClicksContextMenuNotificationInsideTheMenuLeavesTheKeyboardsNext) {
    CSteckwartDlg& dlg = Running();
    constexpr std::intptr_t kIcon = std::intptr_t{100} << 16;
    menus.choose = [&](const std::vector<FakeMenuItem>&) {
        dlg.OnMessage(0x0401, 0, nin::kContextMenu | kIcon);
        return 0u;
    };
    Notify(0, wm::kRButtonDown | kIcon);
    ASSERT_EQ(menus.tracked.size(), 1u);
    menus.choose = nullptr;
    Notify(0, nin::kContextMenu | kIcon);  // Shift+F10
    EXPECT_EQ(menus.tracked.size(), 2u);
}

TEST_F(SteckwartDlgTest, AShellWithoutVersion4GetsTheMouseMessagesAndTheMenuAtTheCursor) {
    tray.refuseVersion4 = true;
    Running();
    EXPECT_TRUE(tray.version4.empty());
    // Without version 4, wParam carries the icon's id instead of a position. Read as a position it
    // would place the menu at 100, 0, so the cursor's place, 640 and 1000 in the fake, is used.
    Notify(100, nin::kKeySelect);
    ASSERT_EQ(menus.tracked.size(), 1u);
    EXPECT_EQ(menus.tracked[0].at.x, 640);
    EXPECT_EQ(menus.tracked[0].at.y, 1000);
}

TEST_F(SteckwartDlgTest, AboutAndPropertiesOpenTheirDialogsWithTheCoresConfiguration) {
    PutLauncherEntry(core.registry, platform::kCurrentUser, u"ViewerWnd",
                     {.name = u"Viewer", .prog = u"C:\\viewer.exe"});
    core.config.Load();
    CSteckwartDlg& dlg = Running();
    Command(57664);
    dlg.OnMessage(wm::kSysCommand, 0x0010, 0);
    dlg.OnMessage(wm::kSysCommand, 0x0017, 0);
    EXPECT_EQ(dialogs.aboutRuns, 3) << "the menu command and both system commands";

    Command(1007);
    EXPECT_EQ(dialogs.propertiesRuns, 1);
    EXPECT_EQ(dialogs.entriesSeen, std::vector<int>{1});
    EXPECT_TRUE(window.posted.empty());
    EXPECT_FALSE(window.endResult.has_value());
}

TEST_F(SteckwartDlgTest, TheIconIsAddedAgainWhenTheTaskBarIsCreatedAgain) {
    CSteckwartDlg& dlg = Running();
    tray.icons.clear();  // the shell restarted and forgot it
    dlg.OnTaskbarCreated();
    EXPECT_EQ(tray.icons.count(100), 1u);
    dlg.Quiet();
    dlg.OnTaskbarCreated();
    EXPECT_TRUE(tray.icons.empty());
}

TEST_F(SteckwartDlgTest, OnlyTheListsRowsAreDrawnByTheWindow) {
    CSteckwartDlg& dlg = Running();
    platform::FakeRowCanvas canvas;
    EXPECT_FALSE(dlg.OnDrawItem(1001, 0, canvas));
    EXPECT_TRUE(canvas.fills.empty());
    // The list is empty here, yet a draw request for its control still counts as handled. The
    // other id is refused before anything is painted.
    EXPECT_TRUE(dlg.OnDrawItem(1000, 0, canvas));
}

TEST_F(SteckwartDlgTest, ADoubleClickOnARowAndOkGoToTheCore) {
    CSteckwartDlg& dlg = Running();
    EXPECT_EQ(dlg.OnNotify(1000, platform::nm::kDblClk), 0);
    Command(1);
    EXPECT_EQ(core.requests, (std::vector<std::string>{"ok", "ok"}));
}

// Once the core has made the view quiet, nothing opens any more: neither a dialog nor the tray
// menu, whatever command or click was already on its way.
TEST_F(SteckwartDlgTest, AQuietViewOpensNoDialogOrMenu) {
    CSteckwartDlg& dlg = Running();
    dlg.Quiet();
    Command(1007);                                 // Properties, posted before the end began
    Command(57664);                                // About
    dlg.OnMessage(wm::kSysCommand, 0x0010, 0);     // About from the system menu
    dlg.OnMessage(0x0401, 100, wm::kRButtonDown);  // a click on the icon
    dlg.OnMessage(CSteckwartDlg::kOpenTrayMenuMessage, 0, 0);  // a menu step already posted
    dlg.OnTaskbarCreated();
    EXPECT_EQ(dialogs.propertiesRuns, 0);
    EXPECT_EQ(dialogs.aboutRuns, 0);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, TheAlwaysBoxGoesWithTheStartAndStartsUntickedAtEveryHide) {
    Running();
    dialog->Show();
    EXPECT_TRUE(window.hiddenItems.empty());
    Command(CSteckwartDlg::kIdOk, 0);
    window.CheckButton(CSteckwartDlg::kAlwaysBoxId, platform::bst::kChecked);
    Command(CSteckwartDlg::kIdOk, 0);
    EXPECT_EQ(core.requests, (std::vector<std::string>{"ok", "ok always"}));
    dialog->Hide();
    EXPECT_EQ(window.IsButtonChecked(CSteckwartDlg::kAlwaysBoxId), platform::bst::kUnchecked);

    // A module whose template has the box without a text: it is hidden before the window first
    // shows (its controls may only come with that show) and decides nothing.
    window.itemTexts[CSteckwartDlg::kAlwaysBoxId] = u"";
    Running();
    dialog->Show();
    EXPECT_EQ(window.hiddenItems, std::set<int>{CSteckwartDlg::kAlwaysBoxId});
    window.CheckButton(CSteckwartDlg::kAlwaysBoxId, platform::bst::kChecked);
    Command(CSteckwartDlg::kIdOk, 0);
    // And one without the box at all: the window works as without the choice.
    window.itemTexts.erase(CSteckwartDlg::kAlwaysBoxId);
    Command(CSteckwartDlg::kIdOk, 0);
    EXPECT_EQ(core.requests, (std::vector<std::string>{"ok", "ok"}));
}
