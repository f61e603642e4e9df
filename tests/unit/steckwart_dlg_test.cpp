#include <gtest/gtest.h>

#include <cstring>
#include "platform/fake/text_loader_fake.h"

#include "agent/AgentCore.h"
#include "fw_identity.h"
#include "launch/Launcher.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/device_io_fake.h"
#include "platform/fake/device_setup_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/menu_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/row_canvas_fake.h"
#include "platform/fake/target_windows_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/volumes_fake.h"
#include "platform/fake/window_class_fake.h"
#include "platform/fake/window_fake.h"
#include "platform/fake/worker_fake.h"
#include "support/borrowed.h"
#include "support/launcher_entry.h"
#include "support/match_services.h"
#include "support/text.h"
#include "ui/SteckwartDlg.h"

using platform::FakeMenuItem;
using platform::FakeWindow;
using platform::MenuItem;
using platform::MenuPopup;
using platform::MenuSeparator;
namespace wm = platform::wm;
namespace nin = platform::nin;

namespace {

std::vector<FakeMenuItem> GermanTrayMenu() {
    return {MenuItem(57664, u"Inf&o \u00fcber..."), MenuItem(32820, u"In den Vordergrund"),
            MenuItem(32771, u"In den Hintergrund"), MenuSeparator(), MenuItem(32870, u"&Beenden")};
}

// Records which dialog the main window asked for. With `answerOk`, the properties dialog's user
// switches the first entry off and presses OK, which saves through `saver`.
class RecordedDialogs final : public IModalDialogs {
public:
    bool RunProperties(const CVazezozeData& config) override {
        ++propertiesRuns;
        entriesSeen.push_back(config.entries.GetCount());
        if (answerOk && saver != nullptr) {
            CVazezozeDataArray edited;
            for (int i = 0; i < config.entries.GetCount(); ++i) {
                edited.AddCopy(config.entries.GetAt(i));
            }
            edited.GetAt(0).active = false;
            saver->SaveEntries(edited);
        }
        return answerOk;
    }
    void RunAbout() override { ++aboutRuns; }
    void EndOpenDialogs() override { ++endRequests; }

    IConfigurationSaver* saver = nullptr;
    bool answerOk = false;
    int propertiesRuns = 0;
    int aboutRuns = 0;
    int endRequests = 0;
    std::vector<int> entriesSeen;  // entry count of the configuration handed over, per run
};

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
        NewCore();
    }

    SteckwartPorts Ports() {
        return SteckwartPorts{window,     tray,    menus,   timers,        listView,
                              list,       modules, texts,   windowClasses, windowClass,
                              stopSignal, boxes,   dialogs, *core};
    }

    // A new agent core over the fixture's fakes, as a new run of the agent has.
    void NewCore() {
        core = std::make_unique<CAgentCore>(AgentCorePorts{window, registry, volumes, notifications,
                                                           clock, worker, matching, launcher, list,
                                                           boxes, texts});
        dialogs.saver = core.get();
    }

    // A notification of the icon, and the step it posts for the menu.
    std::intptr_t Notify(std::uintptr_t wParam, std::intptr_t lParam) {
        const std::optional<std::intptr_t> answer = dialog->OnMessage(0x0401, wParam, lParam);
        Pump();
        return answer.value_or(-1);
    }

    // A click on the notification-area icon, and the step it posts for the menu.
    void ClickIcon(std::intptr_t button) {
        EXPECT_EQ(dialog->OnMessage(0x0401, 100, button), 0);
        Pump();
    }

    // Hands the window the messages it posted to itself (the worker's and the boxes'), as its
    // message loop would; the others stay in `window.posted`.
    void Pump() {
        for (bool again = true; again;) {
            again = false;
            std::vector<FakeWindow::Posted> posted = std::move(window.posted);
            window.posted.clear();
            for (const FakeWindow::Posted& message : posted) {
                if (message.message == CSteckwartDlg::kShowBoxMessage ||
                    message.message == CSteckwartDlg::kWorkerDoneMessage ||
                    message.message == CSteckwartDlg::kOpenTrayMenuMessage) {
                    dialog->OnMessage(message.message, message.wParam, message.lParam);
                    again = true;
                } else {
                    window.posted.push_back(message);
                }
            }
        }
    }

    // A launcher entry in the user part of the registry.
    void PutEntry(const std::u16string& key, const std::u16string& files,
                  const std::u16string& devs = u"") {
        PutLauncherEntry(registry, platform::kCurrentUser, key,
                         {.name = u"Name of " + key,
                          .prog = u"C:\\" + key + u".exe",
                          .files = files,
                          .devs = devs});
    }

    // A device-interface arrival record as the system sends it, through the window's handler.
    bool ArriveDevice(std::u16string_view path) {
        std::vector<std::byte> record(28 + (path.size() + 1) * 2);
        const std::uint32_t header[3] = {static_cast<std::uint32_t>(record.size()), 5, 0};
        std::memcpy(record.data(), header, sizeof header);
        std::memcpy(record.data() + 28, path.data(), path.size() * 2);
        return dialog->OnDeviceChange(0x8000, std::span<const std::byte>(record));
    }

    std::optional<std::intptr_t> Command(std::uint32_t id, std::uint32_t code = 0,
                                         std::intptr_t control = 0) {
        return dialog->OnMessage(wm::kCommand, (code << 16) | id, control);
    }

    // The dialog as start-up runs it: constructed, initialised, painted once.
    CSteckwartDlg& Running() {
        dialog.reset();
        NewCore();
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
    platform::FakeClock clock;
    platform::FakeFileSearch files;
    platform::FakeWorker worker;
    std::shared_ptr<FakeMatchServices> matching =
        std::make_shared<FakeMatchServices>(registry, files);
    platform::FakeTargetWindows targets;
    platform::FakeProcessStart processes;
    platform::FakeGlobalAtoms atoms;
    platform::FakeMessageBox messages;  // the boxes as the system shows them
    CMessageBoxQueue boxes{window, messages};
    CLauncher launcher{LauncherPorts{targets, worker, Borrowed(processes), atoms, timers, clock,
                                     boxes, texts, Borrowed(files)}};
    RecordedDialogs dialogs;
    CSmartListCtrl list{listView};
    std::unique_ptr<CAgentCore> core;
    std::unique_ptr<CSteckwartDlg> dialog;
};

TEST_F(SteckwartDlgTest, ConstructionLoadsTheIconAndRegistersTheWindowClassOnce) {
    CSteckwartDlg first(Ports());
    CSteckwartDlg second(Ports());
    EXPECT_EQ(first.OnQueryDragIcon(), 0x1234u);
    EXPECT_EQ(windowClasses.registrations, 1);
    ASSERT_EQ(windowClasses.classes.count(FW_U16(FW_WINDOW_CLASS)), 1u);
    const platform::DialogClassSpec& spec = windowClasses.classes[FW_U16(FW_WINDOW_CLASS)];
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

TEST_F(SteckwartDlgTest, InitialisationSetsUpMenuIconsTrayColumnsTimerAndRegistrations) {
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
    EXPECT_EQ(icon.flags, 0x87u);  // NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP
    EXPECT_EQ(icon.callbackMessage, 0x0401u);
    EXPECT_EQ(icon.iconResource, 100u);
    EXPECT_EQ(icon.tip, u"Flinkwerk Agent");

    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].title, u"Anwendung");
    EXPECT_EQ(listView.columns[0].width, 200);
    EXPECT_EQ(listView.columns[1].title, u"Datei / Ger\u00e4t");
    EXPECT_EQ(listView.columns[1].width, 400);

    EXPECT_EQ(timers.armed, (std::map<std::uintptr_t, std::uint32_t>{{99, 1500}}));
    EXPECT_EQ(notifications.deviceClasses.size(), 1u);
    EXPECT_EQ(notifications.shellRegistrations.size(), 1u);
    EXPECT_TRUE(texts.missing.empty());
}

// With version 4 the shell shows the standard tooltip only for an icon that asks for it; an older
// shell knows neither, and its record stays as it was added.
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

TEST_F(SteckwartDlgTest, InitialisationLoadsTheConfiguration) {
    const std::u16string entry = FW_U16(FW_REGISTRY_ROOT "\\ViewerWnd");
    registry.PutString(platform::kLocalMachine, entry, u"Name", u"Viewer");
    registry.PutString(platform::kLocalMachine, entry, u"Prog", u"C:\\viewer.exe");
    CSteckwartDlg dlg(Ports());
    EXPECT_EQ(core->Configuration().entries.GetCount(), 0);
    dlg.OnInitDialog();
    ASSERT_EQ(core->Configuration().entries.GetCount(), 1);
    EXPECT_EQ(core->Configuration().entries.GetAt(0).name, u"Viewer");
    EXPECT_EQ(core->Candidates().GetCount(), 0);
}

TEST_F(SteckwartDlgTest, InitialisationRecordsTheDrivesPresentWithoutMatchingThem) {
    PutEntry(u"Viewer", u"<1>*.jpg;");
    files.AddFile(u"E:\\pic.jpg");
    volumes.AddVolume({u"C:\\"});
    volumes.AddVolume({u"E:\\", u"C:\\mnt\\stick\\"});
    CSteckwartDlg& dlg = Running();
    EXPECT_EQ(core->Drives().KnownPaths(),
              (std::vector<std::u16string>{u"C:\\", u"E:\\", u"C:\\mnt\\stick\\"}));
    clock.Advance(10);
    // A later change without details finds nothing new: nothing is matched or shown.
    EXPECT_TRUE(dlg.OnDeviceChange(0x0007, std::nullopt));
    EXPECT_EQ(core->Candidates().GetCount(), 0);
    EXPECT_TRUE(window.shows.empty());
    EXPECT_TRUE(processes.started.empty());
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
    ASSERT_EQ(listView.columns.size(), 2u);
    EXPECT_EQ(listView.columns[0].title, u"");
    EXPECT_EQ(texts.missing, (std::vector<std::uint32_t>{10023, 10017, 10018}));
}

TEST_F(SteckwartDlgTest, TheFirstPaintHidesTheWindowAndLaterOnesDoNot) {
    CSteckwartDlg dlg(Ports());
    dlg.OnInitDialog();
    dlg.OnPaint();
    EXPECT_FALSE(window.visible);
    window.visible = true;
    dlg.OnPaint();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.shows, std::vector<int>{0});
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
        EXPECT_EQ(window.visible, c.command) << c.name;  // bring to front shows the window
        (void)dlg;
    }
}

TEST_F(SteckwartDlgTest, MessagesThatAreNotTheWindowsGoToTheDefaultProcessing) {
    CSteckwartDlg& dlg = Running();
    EXPECT_FALSE(dlg.OnMessage(0x0200, 0, 0).has_value());                // WM_MOUSEMOVE
    EXPECT_FALSE(dlg.OnMessage(wm::kSysCommand, 0xF060, 0).has_value());  // SC_CLOSE
    EXPECT_FALSE(dlg.OnMessage(wm::kSysCommand, 0x0020, 0).has_value());
    EXPECT_TRUE(dlg.OnMessage(wm::kSysCommand, 0x0010, 0).has_value());
    EXPECT_TRUE(dlg.OnMessage(wm::kSysCommand, 0x0017, 0).has_value());
    EXPECT_FALSE(dlg.OnMessage(wm::kTimer, 96, 0).has_value());
    EXPECT_FALSE(dlg.OnNotify(1001, platform::nm::kDblClk).has_value());
    EXPECT_FALSE(dlg.OnNotify(1000, static_cast<std::uint32_t>(-2)).has_value());  // NM_CLICK
    EXPECT_TRUE(window.posted.empty());
    EXPECT_FALSE(window.endResult.has_value());
}

TEST_F(SteckwartDlgTest, BringToFrontShowsAHiddenWindowAndOnlyRaisesAVisibleOne) {
    Running();
    ASSERT_TRUE(Command(32820).has_value());
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(window.shows, std::vector<int>{5});
    EXPECT_EQ(window.foregroundRequests, 0);

    Command(32820);
    EXPECT_EQ(window.shows, std::vector<int>{5});
    EXPECT_EQ(window.foregroundRequests, 1);
}

TEST_F(SteckwartDlgTest, SendToBackEscapeAndCloseHideTheWindowAndKeepTheAgentRunning) {
    for (std::uint32_t message : {0u, 1u, 2u}) {
        CSteckwartDlg& dlg = Running();
        Command(32820);
        if (message == 0) {
            Command(32771);
        } else if (message == 1) {
            Command(2);
        } else {
            dlg.OnMessage(wm::kClose, 0, 0);
        }
        EXPECT_FALSE(window.visible) << message;
        EXPECT_FALSE(window.endResult.has_value());
        EXPECT_EQ(tray.icons.count(100), 1u);
    }
}

TEST_F(SteckwartDlgTest, ExitRemovesTheIconThenClosesAndTheCloseEndsTheDialog) {
    CSteckwartDlg& dlg = Running();
    ASSERT_TRUE(Command(32870).has_value());
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    EXPECT_FALSE(window.endResult.has_value());
    dlg.OnMessage(wm::kClose, 0, 0);  // the close request it posted
    EXPECT_EQ(window.endResult, 2);
}

TEST_F(SteckwartDlgTest, TheTimerPollsTheStopSignalAndStaysArmedUntilItIsSeen) {
    CSteckwartDlg& dlg = Running();
    timers.log.clear();
    for (int tick = 0; tick < 3; ++tick) {
        ASSERT_TRUE(dlg.OnMessage(wm::kTimer, 99, 0).has_value());
    }
    EXPECT_TRUE(timers.log.empty()) << "a periodic timer is not set again on every tick";
    EXPECT_EQ(timers.armed, (std::map<std::uintptr_t, std::uint32_t>{{99, 1500}}));
    EXPECT_TRUE(window.posted.empty());

    timers.log.clear();
    stopSignal.signals = 1;
    ASSERT_TRUE(dlg.OnMessage(wm::kTimer, 99, 0).has_value());
    EXPECT_EQ(timers.log, std::vector<std::string>{"kill 99"});
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
}

TEST_F(SteckwartDlgTest, AClickOnTheIconShowsTheMenuAndPostsTheChosenCommand) {
    for (std::intptr_t button :
         {std::intptr_t{wm::kRButtonDown}, std::intptr_t{wm::kLButtonDown}}) {
        menus.tracked.clear();
        window.posted.clear();
        menus.choose = [](const std::vector<FakeMenuItem>&) { return 32820u; };
        CSteckwartDlg& dlg = Running();
        const int foreground = window.foregroundRequests;
        EXPECT_EQ(dlg.OnMessage(0x0401, 100, button), 0);
        EXPECT_TRUE(menus.tracked.empty()) << "not inside the shell's notification";
        EXPECT_EQ(window.posted,
                  (std::vector<FakeWindow::Posted>{{CSteckwartDlg::kOpenTrayMenuMessage, 0, 0}}));
        Pump();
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
    Running();
    ClickIcon(wm::kRButtonDown);
    EXPECT_EQ(menus.tracked.size(), 1u);
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(SteckwartDlgTest, WithoutMenu203AClickOnlyBringsTheWindowForward) {
    menus.resources.clear();
    Running();
    ClickIcon(wm::kRButtonDown);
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
        Running();
        ClickIcon(wm::kLButtonDown);
        ASSERT_EQ(menus.tracked.size(), 1u);
        EXPECT_EQ(Ids(menus.tracked[0].items), c.shown);
    }
}

TEST_F(SteckwartDlgTest, AMenuWithoutSubmenuShowsNothing) {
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
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kCommand, 32820, 0}}));
    EXPECT_EQ(timers.log, std::vector<std::string>{"set 97 200"}) << "the thread does not sleep";
    EXPECT_EQ(window.foregroundRequests, 0);
    ASSERT_TRUE(dlg.OnMessage(wm::kTimer, 97, 0).has_value());
    EXPECT_EQ(window.foregroundRequests, 1);
    EXPECT_EQ(timers.log, (std::vector<std::string>{"set 97 200", "kill 97"}));
    EXPECT_TRUE(menus.tracked.empty());
}

TEST_F(SteckwartDlgTest, OtherMouseMessagesOnTheIconDoNothing) {
    CSteckwartDlg& dlg = Running();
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
        EXPECT_TRUE(tray.focusReturns.empty());
    }

    // Escape gives the keyboard back to the notification area.
    menus.tracked.clear();
    window.posted.clear();
    tray.focusReturns.clear();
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
    EXPECT_EQ(menus.tracked.size(), 3u);
    // What the shell tells while the menu is open (its loop delivers it) opens no second menu
    // and gives the keyboard nowhere else.
    menus.choose = [&](const std::vector<FakeMenuItem>&) {
        dlg.OnMessage(0x0401, 0, nin::kKeySelect | (std::intptr_t{100} << 16));
        dlg.OnMessage(0x0401, 0, wm::kLButtonDown | (std::intptr_t{100} << 16));
        return 0u;
    };
    tray.focusReturns.clear();
    Notify(0, nin::kKeySelect | (std::intptr_t{100} << 16));
    EXPECT_EQ(menus.tracked.size(), 4u);
    EXPECT_EQ(tray.focusReturns, std::vector<std::uint32_t>{100}) << "once, for the Escape";
}

// A right click's own context-menu notification may come while the menu it opened is still
// open; the keyboard's Shift+F10 after it must open the menu all the same.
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
    Notify(100, nin::kKeySelect);
    ASSERT_EQ(menus.tracked.size(), 1u);
    EXPECT_EQ(menus.tracked[0].at.x, 640);
    EXPECT_EQ(menus.tracked[0].at.y, 1000);
}

TEST_F(SteckwartDlgTest, AboutAndPropertiesOpenTheirDialogsAndOnlyOkReloads) {
    const std::u16string entry = FW_U16(FW_REGISTRY_ROOT "\\ViewerWnd");
    registry.PutString(platform::kCurrentUser, entry, u"Name", u"Viewer");
    registry.PutString(platform::kCurrentUser, entry, u"Prog", u"C:\\viewer.exe");
    CSteckwartDlg& dlg = Running();
    Command(57664);
    dlg.OnMessage(wm::kSysCommand, 0x0010, 0);
    dlg.OnMessage(wm::kSysCommand, 0x0017, 0);
    EXPECT_EQ(dialogs.aboutRuns, 3) << "the menu command and both system commands";

    Command(1007);
    EXPECT_EQ(dialogs.propertiesRuns, 1);
    EXPECT_EQ(dialogs.entriesSeen, std::vector<int>{1});
    EXPECT_TRUE(core->Configuration().entries.GetAt(0).active) << "Cancel: nothing to take over";
    dialogs.answerOk = true;
    Command(1007);
    EXPECT_FALSE(core->Configuration().entries.GetAt(0).active)
        << "OK: saved through the agent, which takes the saved state over";
    EXPECT_EQ(registry.GetDword(platform::kCurrentUser, entry, u"Activ"),
              std::optional<std::uint32_t>(0));
    EXPECT_TRUE(window.posted.empty());
    EXPECT_FALSE(window.endResult.has_value());
}

TEST_F(SteckwartDlgTest, ExitEndsAnOpenDialogFirst) {
    Running();
    Command(32870);
    EXPECT_EQ(dialogs.endRequests, 1);
}

TEST_F(SteckwartDlgTest, TheIconIsAddedAgainWhenTheTaskBarIsCreatedAgain) {
    CSteckwartDlg& dlg = Running();
    tray.icons.clear();  // the shell restarted and forgot it
    dlg.OnTaskbarCreated();
    EXPECT_EQ(tray.icons.count(100), 1u);
    Command(32870);
    dlg.OnTaskbarCreated();
    EXPECT_TRUE(tray.icons.empty());
}

TEST_F(SteckwartDlgTest, OnlyTheListsRowsAreDrawnByTheWindow) {
    CSteckwartDlg& dlg = Running();
    platform::FakeRowCanvas canvas;
    EXPECT_FALSE(dlg.OnDrawItem(1001, 0, canvas));
    EXPECT_TRUE(canvas.fills.empty());
    EXPECT_TRUE(dlg.OnDrawItem(1000, 0, canvas));
}

TEST_F(SteckwartDlgTest, ADeviceThatArrivesIsMatchedAndHandedToItsRunningTarget) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    const platform::WindowHandle target = targets.Add(u"CamWnd", 4711);
    CSteckwartDlg& dlg = Running();
    EXPECT_TRUE(ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{70e6da79}"));
    ASSERT_EQ(targets.posted.size(), 1u);
    EXPECT_EQ(targets.posted[0].window, target);
    EXPECT_EQ(targets.posted[0].message, 0x0401u);
    EXPECT_EQ(targets.posted[0].wParam, window.handle);
    const auto atom = static_cast<platform::Atom>(targets.posted[0].lParam);
    EXPECT_EQ(atoms.Name(atom), u"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#1#{70E6DA79}\")]");
    EXPECT_TRUE(window.visible);  // shown with its one candidate until the target answers

    // The target gives the atom back: it is deleted and the window hides.
    EXPECT_EQ(dlg.OnMessage(0x0402, 0, atom), 0);
    EXPECT_TRUE(atoms.Name(atom).empty());
    EXPECT_FALSE(window.visible);
}

TEST_F(SteckwartDlgTest, AnAcknowledgementHidesOnlyForTheAgentsOwnAtomAndNotWhenTheUserShowedIt) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    targets.Add(u"CamWnd", 4711);
    CSteckwartDlg& dlg = Running();
    ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}");
    const auto ours = static_cast<platform::Atom>(targets.posted.at(0).lParam);

    // Another program's atom, given back by anybody: neither deleted nor a reason to hide.
    const platform::Atom foreign = atoms.Add(u"somebody else's");
    dlg.OnMessage(0x0402, 0, foreign);
    EXPECT_EQ(atoms.Name(foreign), u"somebody else's");
    EXPECT_TRUE(window.visible);

    // The user hid the window and brought it back: it stays when the target answers.
    Command(2);
    Command(32820);
    dlg.OnMessage(0x0402, 0, ours);
    EXPECT_TRUE(atoms.Name(ours).empty());
    EXPECT_TRUE(window.visible);
}

TEST_F(SteckwartDlgTest, DestructionReleasesTheAtomsAndTheRegistrations) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    targets.Add(u"CamWnd", 4711);
    CSteckwartDlg& dlg = Running();
    ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}");
    ASSERT_EQ(atoms.table.size(), 1u);

    EXPECT_FALSE(dlg.OnMessage(wm::kDestroy, 0, 0).has_value());
    EXPECT_TRUE(atoms.table.empty());
    EXPECT_EQ(worker.stops, 1);
    EXPECT_EQ(worker.lastStopBudget, CSteckwartDlg::kWorkerStopMilliseconds);
    EXPECT_TRUE(core->WorkerEnded());
    EXPECT_EQ(notifications.releasedDevices, std::vector<platform::DeviceNotifyHandle>{0x77});
    EXPECT_EQ(notifications.releasedShell, std::vector<std::uint32_t>{5});
}

TEST_F(SteckwartDlgTest, AnEmptyListLeavesOkWithAPleaToSelectARow) {
    texts.texts[10016] = u"Bitte zuerst eine Anwendung ausw\u00e4hlen.";
    CSteckwartDlg& dlg = Running();
    EXPECT_EQ(dlg.OnNotify(1000, platform::nm::kDblClk), 0);
    EXPECT_TRUE(messages.shown.empty()) << "not from inside the handler";
    Pump();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Bitte zuerst eine Anwendung ausw\u00e4hlen.");
    EXPECT_EQ(messages.shown[0].style, 0u);  // MB_OK
    Command(1);
    Pump();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(processes.started.empty());
}

TEST_F(SteckwartDlgTest, TheEndOfTheLogonAndRestartManagersRequestEndTheAgentAsExitDoes) {
    constexpr std::intptr_t kCloseApp = 0x00000001;  // ENDSESSION_CLOSEAPP
    for (std::intptr_t reason : {std::intptr_t{0}, kCloseApp}) {
        SCOPED_TRACE(reason);
        dialogs.endRequests = 0;
        menus.endRequests = 0;
        CSteckwartDlg& dlg = Running();
        EXPECT_EQ(dlg.OnMessage(wm::kQueryEndSession, 0, reason), 1) << "it may end";
        EXPECT_EQ(tray.icons.count(100), 1u) << "asking ends nothing";
        EXPECT_EQ(dlg.OnMessage(wm::kEndSession, 0, reason), 0);
        EXPECT_EQ(tray.icons.count(100), 1u) << "another program refused: the logon goes on";
        EXPECT_TRUE(window.posted.empty());

        EXPECT_EQ(dlg.OnMessage(wm::kEndSession, 1, reason), 0);
        EXPECT_TRUE(tray.icons.empty());
        EXPECT_EQ(dialogs.endRequests, 1);
        EXPECT_EQ(menus.endRequests, 1);
        EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
        dlg.OnMessage(wm::kClose, 0, 0);
        EXPECT_EQ(window.endResult, 2);
        dlg.OnMessage(wm::kDestroy, 0, 0);
        window.endResult.reset();
    }
}

TEST_F(SteckwartDlgTest, MatchesComeBackWithTheWorkersMessage) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    targets.Add(u"CamWnd", 4711);
    worker.onDemand = true;
    CSteckwartDlg& dlg = Running();
    EXPECT_TRUE(ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}"));
    ASSERT_TRUE(worker.RunWork());
    EXPECT_EQ(core->Candidates().GetCount(), 0);
    EXPECT_EQ(dlg.OnMessage(CSteckwartDlg::kWorkerDoneMessage, 0, 0), 0);
    EXPECT_EQ(core->Candidates().GetCount(), 1);
    EXPECT_EQ(targets.posted.size(), 1u);
    // Anybody may post the message: with nothing back it changes nothing.
    EXPECT_EQ(dlg.OnMessage(CSteckwartDlg::kWorkerDoneMessage, 7, 0x517), 0);
    EXPECT_EQ(core->Candidates().GetCount(), 1);
}

TEST_F(SteckwartDlgTest, TheLookTimerStepsAWaitingLaunchAndExitEndsItWithoutACommand) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    processes.onStart = [&](std::uint32_t id) { targets.Add(u"CamWnd", id, 1000); };
    CSteckwartDlg& dlg = Running();
    ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}");
    ASSERT_EQ(processes.started.size(), 1u);
    ASSERT_EQ(timers.armed.count(CSteckwartDlg::kLookTimerId), 1u);
    for (int look = 0; look < 3; ++look) {
        ASSERT_TRUE(dlg.OnMessage(wm::kTimer, CSteckwartDlg::kLookTimerId, 0).has_value());
    }
    EXPECT_EQ(targets.finds, 4);

    stopSignal.signals = 1;
    dlg.OnMessage(wm::kTimer, 99, 0);
    dlg.OnMessage(wm::kClose, 0, 0);
    dlg.OnMessage(wm::kDestroy, 0, 0);
    EXPECT_EQ(timers.armed.count(CSteckwartDlg::kLookTimerId), 0u);
    EXPECT_TRUE(targets.posted.empty());
    EXPECT_TRUE(atoms.table.empty());
}

TEST_F(SteckwartDlgTest, AFailureBoxIsOwnedByTheWindowShownFromAStepOfItsOwnAndClosedByExit) {
    texts.texts[10016] = u"Bitte zuerst eine Anwendung ausw\u00e4hlen.";
    CSteckwartDlg& dlg = Running();
    Command(1);  // OK without a selected row
    ASSERT_EQ(window.posted,
              (std::vector<FakeWindow::Posted>{{CSteckwartDlg::kShowBoxMessage, 0, 0}}));
    // While the box is open, its loop hands the window the stop signal's tick.
    messages.whileOpen = [&](const platform::ShownMessage&) {
        stopSignal.signals = 1;
        dlg.OnMessage(wm::kTimer, 99, 0);
    };
    Pump();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.closeRequests, 1) << "the exit closes the open box";
    EXPECT_TRUE(tray.icons.empty());
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
    Command(1);
    Pump();
    EXPECT_EQ(messages.shown.size(), 1u) << "no box after the exit";
}

// Once the end has begun, nothing opens any more: neither a dialog nor the tray menu, whatever
// command or click was already on its way; and the agent takes no event.
TEST_F(SteckwartDlgTest, AfterExitNoDialogMenuOrWorkOpens) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    targets.Add(u"CamWnd", 4711);
    CSteckwartDlg& dlg = Running();
    Command(32870);
    ASSERT_TRUE(dlg.Exiting());
    EXPECT_EQ(dialogs.endRequests, 1);
    const int submitted = worker.submitted;
    Command(1007);                                 // Properties, posted before the Exit ran
    Command(57664);                                // About
    dlg.OnMessage(wm::kSysCommand, 0x0010, 0);     // About from the system menu
    dlg.OnMessage(0x0401, 100, wm::kRButtonDown);  // a click on the icon
    dlg.OnMessage(CSteckwartDlg::kOpenTrayMenuMessage, 0, 0);  // a menu step already posted
    ArriveDevice(u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}");
    Command(1);  // OK in the chooser
    EXPECT_EQ(dialogs.propertiesRuns, 0);
    EXPECT_EQ(dialogs.aboutRuns, 0);
    EXPECT_TRUE(menus.tracked.empty());
    EXPECT_EQ(worker.submitted, submitted);
    EXPECT_TRUE(targets.posted.empty());
    EXPECT_EQ(worker.stops, 1) << "the agent's work was called off at the Exit";
    EXPECT_EQ(window.posted, (std::vector<FakeWindow::Posted>{{wm::kClose, 0, 0}}));
}
