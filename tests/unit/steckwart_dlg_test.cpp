#include <gtest/gtest.h>

#include "platform/fake/atoms_fake.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/menu_fake.h"
#include "platform/fake/modal_dialogs_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/volumes_fake.h"
#include "platform/fake/window_class_fake.h"
#include "platform/fake/window_fake.h"
#include "support/text.h"
#include "ui/SteckwartDlg.h"

using platform::FakeMenuItem;
using platform::FakeWindow;
using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuSeparator;
namespace wm = platform::wm;

namespace {

std::vector<FakeMenuItem> GermanTrayMenu() {
    return {MenuItem(57664, u"Inf&o \u00fcber..."), MenuItem(32820, u"In den Vordergrund"),
            MenuItem(32771, u"In den Hintergrund"), MenuSeparator(), MenuItem(32870, u"&Beenden")};
}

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

    SteckwartPorts Ports() {
        return SteckwartPorts{window, tray,          menus,       timers,     listView,
                              atoms,  notifications, modules,     registry,   volumes,
                              texts,  windowClasses, windowClass, stopSignal, dialogs};
    }

    // The dialog as start-up runs it: constructed, initialised, painted once.
    CSteckwartDlg& Running() {
        dialog = std::make_unique<CSteckwartDlg>(Ports());
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->OnPaint();
        window.posted.clear();
        window.shows.clear();
        return *dialog;
    }

    FakeWindow window;
    platform::FakeTrayIcons tray;
    platform::FakeMenus menus;
    platform::FakeTimers timers;
    platform::FakeListView listView;
    platform::FakeGlobalAtoms atoms;
    platform::FakeChangeNotifications notifications;
    platform::FakeModules modules;
    platform::FakeRegistry registry;
    platform::FakeVolumes volumes;
    platform::FakeTextLoader texts;
    platform::FakeWindowClasses windowClasses;
    CMainWindowClass windowClass;
    struct CountedStopSignal final : IStopSignal {
        bool IsStopSignalled() override { return signals > 0 && signals--; }
        int signals = 0;
    } stopSignal;
    platform::FakeModalDialogs dialogs;
    std::unique_ptr<CSteckwartDlg> dialog;
};

TEST_F(SteckwartDlgTest, ConstructionLoadsTheIconAndRegistersTheWindowClassOnce) {
    CSteckwartDlg first(Ports());
    CSteckwartDlg second(Ports());
    EXPECT_EQ(first.appIcon, 0x1234u);
    EXPECT_EQ(first.OnQueryDragIcon(), 0x1234u);
    EXPECT_TRUE(first.hideOnFirstPaint);
    EXPECT_FALSE(first.shownByUser);
    EXPECT_FALSE(first.exiting);
    EXPECT_EQ(windowClasses.registrations, 1);
    ASSERT_EQ(windowClasses.classes.count(u"PRG_517_WNDCLASS"), 1u);
    const platform::DialogClassSpec& spec = windowClasses.classes[u"PRG_517_WNDCLASS"];
    EXPECT_EQ(spec.style, 0x000Bu);  // CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS
    EXPECT_EQ(spec.windowExtraBytes, 30);
    EXPECT_EQ(spec.iconResource, 100u);
    EXPECT_EQ(spec.background, 6);  // COLOR_WINDOW + 1

    CSteckwartDlg::UnregisterMainWindowClass(windowClasses, windowClass);
    EXPECT_TRUE(windowClasses.classes.empty());
    CSteckwartDlg::UnregisterMainWindowClass(windowClasses, windowClass);
    EXPECT_EQ(windowClasses.unregistrations, 1);  // only what this process registered
}

TEST_F(SteckwartDlgTest, AFailedRegistrationIsTriedAgainAndNeverUnregistered) {
    windowClasses.refuse = true;
    CSteckwartDlg first(Ports());
    EXPECT_FALSE(windowClass.IsRegistered());
    CSteckwartDlg::UnregisterMainWindowClass(windowClasses, windowClass);
    EXPECT_EQ(windowClasses.unregistrations, 0);
    windowClasses.refuse = false;
    CSteckwartDlg second(Ports());
    EXPECT_EQ(windowClasses.registrations, 2);
    EXPECT_TRUE(windowClass.IsRegistered());
}

TEST_F(SteckwartDlgTest, InitialisationSetsUpMenuIconsTrayColumnsAndTimer) {
    CSteckwartDlg dlg(Ports());
    EXPECT_TRUE(dlg.OnInitDialog());

    ASSERT_EQ(menus.systemMenu->items.size(), 2u);
    EXPECT_TRUE(menus.systemMenu->items[0].separator);
    EXPECT_EQ(menus.systemMenu->items[1].id, 0x0010u);
    EXPECT_EQ(menus.systemMenu->items[1].text, u"&Info \u00fcber Steckwart...");

    EXPECT_EQ(window.bigIcon, 0x1234u);
    EXPECT_EQ(window.smallIcon, 0x1234u);

    ASSERT_EQ(tray.icons.count(100), 1u);
    const platform::TrayIconData& icon = tray.icons[100];
    EXPECT_EQ(icon.flags, 0x07u);  // NIF_MESSAGE | NIF_ICON | NIF_TIP
    EXPECT_EQ(icon.callbackMessage, 0x0401u);
    EXPECT_EQ(icon.iconResource, 100u);
    EXPECT_EQ(icon.tip, u"Flinkwerk Agent");

    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].title, u"Anwendung");
    EXPECT_EQ(listView.columns[0].width, 200);
    EXPECT_EQ(listView.columns[1].title, u"Datei / Ger\u00e4t");
    EXPECT_EQ(listView.columns[1].width, 400);

    EXPECT_EQ(timers.armed, (std::map<std::uintptr_t, std::uint32_t>{{99, 1500}}));
    EXPECT_EQ(dlg.timerId, 99u);
    EXPECT_TRUE(texts.missing.empty());
}

TEST_F(SteckwartDlgTest, InitialisationLoadsTheConfiguration) {
    const std::u16string entry = u"SOFTWARE\\VARNEKIS\\Vazezoze\\ViewerWnd";
    registry.PutString(platform::kLocalMachine, entry, u"Name", u"Viewer");
    registry.PutString(platform::kLocalMachine, entry, u"Prog", u"C:\\viewer.exe");
    CSteckwartDlg dlg(Ports());
    EXPECT_EQ(dlg.config.entries.GetCount(), 0);
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.config.entries.GetCount(), 1);
    EXPECT_EQ(dlg.config.entries.GetAt(0).name, u"Viewer");
    EXPECT_EQ(dlg.candidates.GetCount(), 0);
}

TEST_F(SteckwartDlgTest, InitialisationRecordsTheDrivesPresentWithoutMatchingThem) {
    volumes.AddVolume({u"C:\\"});
    volumes.AddVolume({u"E:\\", u"C:\\mnt\\stick\\"});
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.drives.KnownPaths(),
              (std::vector<std::u16string>{u"C:\\", u"E:\\", u"C:\\mnt\\stick\\"}));
    EXPECT_EQ(dlg.candidates.GetCount(), 0);
    EXPECT_TRUE(window.shows.empty());        // nothing shown for media present at start
    EXPECT_EQ(dlg.drives.ScanDrives(), u"");  // a later scan finds nothing new
}

TEST_F(SteckwartDlgTest, SystemMenuGetsNothingWithoutTheTextOrWithoutASystemMenu) {
    modules.ownImage.strings.clear();
    CSteckwartDlg(Ports()).OnInitDialog();
    EXPECT_TRUE(menus.systemMenu->items.empty());

    modules.ownImage.strings = {{201, u"About"}};
    menus.hasSystemMenu = false;
    CSteckwartDlg(Ports()).OnInitDialog();
    EXPECT_TRUE(menus.systemMenu->items.empty());
}

TEST_F(SteckwartDlgTest, TooltipIsCutTo127Characters) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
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
        tray.icons.clear();
        texts.texts[10023] = c.text;
        CSteckwartDlg(Ports()).AddTrayIcon();
        ASSERT_EQ(tray.icons.count(100), 1u);
        EXPECT_EQ(tray.icons[100].tip, c.expected) << c.text.size();
    }
}

TEST_F(SteckwartDlgTest, MissingTextsGiveEmptyTitlesAndTooltipAfterTheLoadersReport) {
    texts.texts.clear();
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    EXPECT_EQ(tray.icons[100].tip, u"");
    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].title, u"");
    EXPECT_EQ(texts.missing, (std::vector<std::uint32_t>{10023, 10017, 10018}));
}

TEST_F(SteckwartDlgTest, TheFirstPaintHidesTheWindowAndLaterOnesDoNot) {
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    dlg.OnPaint();
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(dlg.hideOnFirstPaint);
    window.visible = true;
    dlg.OnPaint();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.shows, std::vector<int>{0});
}

TEST_F(SteckwartDlgTest, BringToFrontShowsAHiddenWindowAsTheUsersChoice) {
    CSteckwartDlg& dlg = Running();
    ASSERT_TRUE(dlg.OnCommand(32820));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(dlg.shownByUser);
    EXPECT_EQ(window.shows, std::vector<int>{5});
    EXPECT_EQ(window.foregroundRequests, 0);
}

TEST_F(SteckwartDlgTest, BringToFrontOfAVisibleWindowOnlyBringsItForward) {
    CSteckwartDlg& dlg = Running();
    window.visible = true;  // shown by the candidate list, not by the user
    dlg.OnBringToFront();
    EXPECT_FALSE(dlg.shownByUser);
    EXPECT_TRUE(window.shows.empty());
    EXPECT_EQ(window.foregroundRequests, 1);
}

TEST_F(SteckwartDlgTest, SendToBackAndEscapeHideTheWindowAndKeepTheAgentRunning) {
    for (std::uint32_t command : {32771u, 2u}) {
        CSteckwartDlg& dlg = Running();
        dlg.OnBringToFront();
        ASSERT_TRUE(dlg.OnCommand(command));
        EXPECT_FALSE(window.visible) << command;
        EXPECT_FALSE(dlg.shownByUser);
        EXPECT_FALSE(window.endResult.has_value());
        EXPECT_EQ(tray.icons.count(100), 1u);
    }
}

TEST_F(SteckwartDlgTest, ExitRemovesTheIconThenClosesAndTheCloseEndsTheDialog) {
    CSteckwartDlg& dlg = Running();
    ASSERT_TRUE(dlg.OnCommand(32870));
    EXPECT_TRUE(dlg.exiting);
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    EXPECT_FALSE(window.endResult.has_value());
    dlg.OnCancel();  // what the close request turns into
    EXPECT_EQ(window.endResult, 2);
}

TEST_F(SteckwartDlgTest, TheTimerPollsTheStopSignalAndArmsItselfAgain) {
    CSteckwartDlg& dlg = Running();
    timers.log.clear();
    ASSERT_TRUE(dlg.OnTimer(99));
    EXPECT_EQ(timers.log, (std::vector<std::string>{"kill 99", "set 99 1500"}));
    EXPECT_FALSE(dlg.exiting);
    EXPECT_TRUE(window.posted.empty());

    timers.log.clear();
    stopSignal.signals = 1;
    ASSERT_TRUE(dlg.OnTimer(99));
    EXPECT_EQ(timers.log, std::vector<std::string>{"kill 99"});
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_TRUE(dlg.exiting);
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
}

TEST_F(SteckwartDlgTest, OtherTimersGoToTheDefaultProcessing) {
    CSteckwartDlg& dlg = Running();
    timers.log.clear();
    EXPECT_FALSE(dlg.OnTimer(98));
    EXPECT_TRUE(timers.log.empty());
}

TEST_F(SteckwartDlgTest, AClickOnTheIconShowsTheMenuAndPostsTheChosenCommand) {
    for (std::intptr_t button :
         {std::intptr_t{wm::kRButtonDown}, std::intptr_t{wm::kLButtonDown}}) {
        menus.tracked.clear();
        window.posted.clear();
        menus.choose = [](const std::vector<FakeMenuItem>&) { return 32820u; };
        CSteckwartDlg& dlg = Running();
        const int foreground = window.foregroundRequests;
        EXPECT_EQ(dlg.OnTrayNotify(button), 0);
        EXPECT_EQ(window.foregroundRequests, foreground + 1);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), Ids(GermanTrayMenu()));
        EXPECT_EQ(menus.tracked[0].items[1].text, u"In den Vordergrund");
        EXPECT_EQ(menus.tracked[0].flags,
                  0x019Au);  // RETURNCMD NONOTIFY RIGHTALIGN VCENTER RBUTTON
        EXPECT_EQ(menus.tracked[0].at.x, 640);
        EXPECT_EQ(menus.tracked[0].at.y, 1000);
        EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32820, 0}}));
        EXPECT_EQ(menus.loaded, menus.destroyed);
    }
}

TEST_F(SteckwartDlgTest, ADismissedMenuPostsNothing) {
    CSteckwartDlg& dlg = Running();
    dlg.OnTrayNotify(wm::kRButtonDown);
    EXPECT_EQ(menus.tracked.size(), 1u);
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, WithoutMenu203AClickOnlyBringsTheWindowForward) {
    menus.resources.clear();
    CSteckwartDlg& dlg = Running();
    dlg.OnTrayNotify(wm::kRButtonDown);
    EXPECT_EQ(window.foregroundRequests, 1);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, TheItemWithoutHandlerGoesWithItsFollowerUnlessItIsLast) {
    struct Case {
        std::vector<FakeMenuItem> items;
        std::vector<std::uint32_t> shown;
    };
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
        CSteckwartDlg& dlg = Running();
        dlg.OnTrayNotify(wm::kLButtonDown);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), c.shown);
    }
}

TEST_F(SteckwartDlgTest, AMenuWithoutSubmenuShowsNothing) {
    menus.resources[203].items = GermanTrayMenu();
    CSteckwartDlg& dlg = Running();
    dlg.OnTrayNotify(wm::kRButtonDown);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_EQ(menus.loaded, menus.destroyed);
}

TEST_F(SteckwartDlgTest, ADoubleClickOnTheIconBringsTheWindowToTheFront) {
    CSteckwartDlg& dlg = Running();
    timers.log.clear();
    EXPECT_EQ(dlg.OnTrayNotify(wm::kLButtonDblClk), 0);
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32820, 0}}));
    EXPECT_EQ(timers.log, std::vector<std::string>{"sleep 200"});
    EXPECT_EQ(window.foregroundRequests, 1);
    EXPECT_TRUE(menus.tracked.empty());
}

TEST_F(SteckwartDlgTest, OtherMouseMessagesOnTheIconDoNothing) {
    CSteckwartDlg& dlg = Running();
    for (std::intptr_t message : {0x0200, 0x0202, 0x0205, 0x0206, 0x0207}) {
        EXPECT_EQ(dlg.OnTrayNotify(message), 0);
    }
    EXPECT_EQ(window.foregroundRequests, 0);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_TRUE(menus.tracked.empty());
}

TEST_F(SteckwartDlgTest, CommandsAndSystemCommandsAreDispatched) {
    CSteckwartDlg& dlg = Running();
    for (std::uint32_t command : {57664u, 1007u, 1u}) {
        EXPECT_TRUE(dlg.OnCommand(command)) << command;
    }
    EXPECT_FALSE(dlg.OnCommand(32864));
    EXPECT_FALSE(dlg.OnCommand(1000));
    EXPECT_TRUE(dlg.OnSysCommand(0x0010));
    EXPECT_TRUE(dlg.OnSysCommand(0x0017));
    EXPECT_FALSE(dlg.OnSysCommand(0xF060));  // SC_CLOSE
    EXPECT_FALSE(dlg.OnSysCommand(0x0020));
    EXPECT_EQ(dlg.OnListDoubleClick(), 0);
    // None of them changes the window or ends the agent.
    EXPECT_TRUE(window.posted.empty());
    EXPECT_FALSE(window.endResult.has_value());
    EXPECT_EQ(dialogs.aboutRuns, 3) << "the menu command and both system commands";
    EXPECT_EQ(dialogs.propertiesRuns, 1);
}

TEST_F(SteckwartDlgTest, ThePropertiesDialogGetsTheConfigurationAndOnlyOkReloadsIt) {
    const std::u16string entry = u"SOFTWARE\\VARNEKIS\\Vazezoze\\ViewerWnd";
    registry.PutString(platform::kCurrentUser, entry, u"Name", u"Viewer");
    registry.PutString(platform::kCurrentUser, entry, u"Prog", u"C:\\viewer.exe");
    CSteckwartDlg& dlg = Running();
    // What a saved dialog leaves behind in the registry.
    registry.PutDword(platform::kCurrentUser, entry, u"Activ", 0);
    dlg.OnProperties();
    EXPECT_EQ(dialogs.entriesSeen, std::vector<int>{1});
    EXPECT_TRUE(dlg.config.entries.GetAt(0).active) << "Cancel: nothing to take over";
    dialogs.answerOk = true;
    dlg.OnProperties();
    EXPECT_FALSE(dlg.config.entries.GetAt(0).active) << "OK: the saved state is loaded";
}

TEST_F(SteckwartDlgTest, ExitEndsAnOpenDialogFirst) {
    CSteckwartDlg& dlg = Running();
    dlg.OnExit();
    EXPECT_EQ(dialogs.endRequests, 1);
}

TEST_F(SteckwartDlgTest, TheIconIsAddedAgainWhenTheTaskBarIsCreatedAgain) {
    CSteckwartDlg& dlg = Running();
    tray.icons.clear();  // the shell restarted and forgot it
    dlg.OnTaskbarCreated();
    EXPECT_EQ(tray.icons.count(100), 1u);
    dlg.OnExit();
    dlg.OnTaskbarCreated();
    EXPECT_TRUE(tray.icons.empty());
}

TEST_F(SteckwartDlgTest, DestructionReleasesTheAtomAndTheRegistrations) {
    CSteckwartDlg& dlg = Running();
    dlg.pendingAtom = atoms.Add(u"[open(\"E:\\data.abc\")]");
    dlg.deviceNotifyHandle = 0x77;
    dlg.shellNotifyId = 5;
    dlg.OnDestroy();
    EXPECT_TRUE(atoms.table.empty());
    EXPECT_EQ(notifications.releasedDevices, std::vector<platform::DeviceNotifyHandle>{0x77});
    EXPECT_EQ(notifications.releasedShell, std::vector<std::uint32_t>{5});
    EXPECT_EQ(dlg.pendingAtom, 0);
    EXPECT_EQ(dlg.deviceNotifyHandle, 0u);
}

TEST_F(SteckwartDlgTest, DestructionReleasesOnlyWhatIsHeld) {
    CSteckwartDlg& dlg = Running();
    dlg.OnDestroy();
    EXPECT_TRUE(notifications.releasedDevices.empty());
    EXPECT_TRUE(notifications.releasedShell.empty());

    notifications.version = 0x0400;  // before 5.0 the device registration is not released
    dlg.deviceNotifyHandle = 0x77;
    dlg.OnDestroy();
    EXPECT_TRUE(notifications.releasedDevices.empty());
}
