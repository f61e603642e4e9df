#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "config/Configuration.h"
#include "launch/EventRoad.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/row_canvas_fake.h"
#include "platform/fake/target_windows_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/volumes_fake.h"
#include "platform/fake/window_fake.h"
#include "platform/fake/worker_fake.h"
#include "support/agent_rig.h"
#include "support/borrowed.h"
#include "support/launcher_entry.h"
#include "support/match_services.h"
#include "ui/SmartListCtrl.h"

class EventRoadTest : public ::testing::Test {
protected:
    // Rows() reads both columns, so the list needs them before the first row is added. The two
    // roots exist but are empty, and a test puts in just the files its entries should find.
    EventRoadTest() {
        listView.columns = {{u"Application", 200, 0}, {u"File or device", 400, 0}};
        files.AddFolder(u"M:\\");
        files.AddFolder(u"N:\\");
    }

    // The key serves as the entry's registry key, as part of its name and program path, and as the
    // window class under which the tests add the running program. The tests' devs text of 200 is
    // decimal and claims the paths with PID_00C8, since 0xC8 is 12 * 16 + 8 = 200.
    void PutEntry(const std::u16string& key, const std::u16string& filesText,
                  const std::u16string& devs = u"") {
        PutLauncherEntry(registry, platform::kCurrentUser, key,
                         {.name = u"Name of " + key,
                          .prog = u"C:\\" + key + u".exe",
                          .files = filesText,
                          .devs = devs});
    }

    // The rows of the list: first column, second column.
    std::vector<std::u16string> Rows() {
        // Read from the fake control and not from the candidates, so a test notices when the two
        // have drifted apart.
        std::vector<std::u16string> rows;
        for (int row = 0; row < listView.GetItemCount(); ++row) {
            rows.push_back(listView.GetItemText(row, 0, 260) + u" | " +
                           listView.GetItemText(row, 1, 260));
        }
        return rows;
    }

    // A posted message carries its command as an atom in lParam, so the text has to be looked up
    // by that atom. The result keeps the order of posting, which the tests on the order of events
    // rely on.
    std::vector<std::u16string> Commands() {
        std::vector<std::u16string> commands;
        for (const auto& posted : targets.posted) {
            commands.push_back(atoms.Name(static_cast<platform::Atom>(posted.lParam)));
        }
        return commands;
    }

    // One second passes for a started program, and the launcher looks for its window.
    void Tick() {
        // The wait comes before the look, so a window due at waits + 3 is found by the third Tick.
        // The other way round, each look would see the state of the second before.
        targets.Wait();
        launcher.OnTimer(launch::kLookTimerId);
    }

    // The road shows its rows as the core has the window show them: shown with rows, hidden
    // without.
    struct WindowDisplay final : ICandidateDisplay {
        explicit WindowDisplay(platform::FakeWindow& shown) : window(shown) {}
        void OnRowsFilled(bool any) override {
            window.Show(any ? platform::sw::kShow : platform::sw::kHide);
        }
        bool MayActByItself(bool device, const std::u16string& subject) override {
            asked.push_back({device, subject});
            return actsByItself;
        }
        void OnRowsHeldBack(bool any) override { heldBack.push_back(any); }
        platform::FakeWindow& window;
        bool actsByItself = true;
        std::vector<std::pair<bool, std::u16string>> asked;  // device, subject
        std::vector<bool> heldBack;                          // `any` of each held-back filling
    };

    AgentRig rig;  // the fakes and the launcher, wired as for the core
    platform::FakeRegistry& registry = rig.registry;
    platform::FakeWindow& window = rig.window;
    platform::FakeClock& clock = rig.clock;
    platform::FakeFileSearch& files = rig.files;
    platform::FakeWorker& worker = rig.worker;
    std::shared_ptr<FakeMatchServices>& matching = rig.matching;
    platform::FakeTextLoader& texts = rig.texts;
    platform::FakeTargetWindows& targets = rig.targets;
    platform::FakeProcessStart& processes = rig.processes;
    platform::FakeGlobalAtoms& atoms = rig.atoms;
    platform::FakeTimers& timers = rig.timers;
    platform::FakeMessageBox& messages = rig.messages;
    CLauncher& launcher = rig.launcher;
    platform::FakeListView& listView = rig.listView;
    CSmartListCtrl& list = rig.list;
    platform::FakeVolumes& volumes = rig.volumes;
    WindowDisplay display{window};
    CDriveScanner drives{volumes};
    CConfiguration config{registry};
    CVazezozeDataArray candidates;
    CRememberedChoices choices{registry};
    CEventRoad road{EventRoadPorts{window, clock, worker, matching, launcher, messages, texts,
                                   display, &choices},
                    config, candidates, list, drives};
};

// The viewer's window is there before the event, so the command can be posted within the call,
// without starting a program or waiting for a timer.
TEST_F(EventRoadTest, OneClaimingEntryIsShownAndLaunchedAtOnce) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    // Leaves the two seconds of quiet time that began with the construction; without this step the
    // insertion would be dropped and the list would stay empty.
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Name of ViewerWnd | data.abc"});
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(list.GetSelectedRow(), 0);
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]"});
}

TEST_F(EventRoadTest, SeveralCandidatesWaitForTheUsersChoice) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    targets.Add(u"EditorWnd", 4001);
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(window.visible);
    // Both programs are running, so a launch would have shown up here at once; it is the number of
    // candidates that holds it back.
    EXPECT_TRUE(targets.posted.empty());

    // The user picks the second row and presses OK.
    listView.SetItemState(-1, 0, platform::lvis::kSelected | platform::lvis::kFocused);
    // Index -1 in the call before stands for all rows, so the selection on the first row is gone
    // before the second one gets it. Otherwise two rows would be selected.
    listView.SetItemState(1, platform::lvis::kSelected, platform::lvis::kSelected);
    platform::FakeRowCanvas canvas;
    list.DrawItem(1, canvas);
    road.LaunchSelected();
    ASSERT_EQ(targets.posted.size(), 1u);
    // The expected window is looked up through the key of the second candidate, so the test holds
    // whichever of the two entries was found first.
    EXPECT_EQ(targets.posted[0].window, targets.FindByClass(candidates.GetAt(1).key));
}

// Each step builds on the ones before it: the clock, the quiet time and the posted commands all
// carry over, so the steps can't be reordered or run singly.
TEST_F(EventRoadTest, MediaEventsWithinTwoWholeSecondsAreOneEvent) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    files.AddFile(u"N:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    struct Step {
        std::int64_t advance;
        const char16_t* root;
        bool inserted;
        std::size_t commands;  // handed over so far
    };
    // Counted in seconds from the construction, the steps fall at 0, 2, 3, 3, 5, -3595 and -3594.
    // The insertions at 2, 5 and -3595 are taken. The one at 3 comes 1 second after the one taken
    // at 2, and the one at -3594 comes 1 second after -3595, so both are dropped.
    const Step steps[] = {
        {0, u"M:\\", true, 0},   // right after start: within the window of the construction
        {2, u"M:\\", true, 1},   // two whole seconds later: a new event
        {1, u"N:\\", true, 1},   // another medium, one second later: dropped
        {0, u"M:\\", false, 1},  // a removal inside it is taken, but starts no quiet time
        {2, u"N:\\", true, 2},
        // The clock is put back an hour (end of daylight saving time): a new event, not an
        // hour of silence.
        {-3600, u"M:\\", true, 3},
        {1, u"M:\\", true, 3},
    };
    int i = 0;
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        road.HandleMediaEvent(step.root, step.inserted);
        EXPECT_EQ(targets.posted.size(), step.commands) << "step " << i;
        ++i;
    }
}

// Two entries claim the file, so nothing is launched and the candidates stay in the list for the
// removals to act on.
TEST_F(EventRoadTest, RemovingTheSearchedMediumEmptiesTheListAndTheLastNewPath) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    volumes.AddVolume({u"M:\\"});
    drives.ScanDrives();
    ASSERT_EQ(drives.LastNewPath(), u"M:\\");
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    ASSERT_EQ(candidates.GetCount(), 2);

    // Another medium's removal leaves the candidates, but clears the last new path.
    clock.Advance(5);
    road.HandleMediaEvent(u"N:\\", false);
    EXPECT_EQ(candidates.GetCount(), 2);
    EXPECT_TRUE(drives.LastNewPath().empty());

    clock.Advance(5);
    road.HandleMediaEvent(u"m:\\", false);  // letter case counts
    EXPECT_EQ(candidates.GetCount(), 2);
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", false);
    EXPECT_EQ(candidates.GetCount(), 0);
    EXPECT_EQ(listView.GetItemCount(), 0);
    // With its last row gone the list has nothing to offer, so the window is hidden as well.
    EXPECT_FALSE(window.visible);
}

// A removal in doubt that the look finds real is taken as a removal: the drive scans that follow
// do not report the medium gone once more, and still watch another medium that came since.
TEST_F(EventRoadTest, AMediumFoundGoneAfterItsDoubtIsNoLongerTheLastNewPath) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another medium came since" : "the medium was the last new one");
        volumes.volumes.clear();
        drives.ScanDrives();  // nothing there: the medium is new to the next scan
        volumes.AddVolume({u"M:\\"});
        drives.ScanDrives();
        ASSERT_EQ(drives.LastNewPath(), u"M:\\");
        worker.onDemand = true;
        clock.Advance(5);
        road.HandleMediaEvent(u"M:\\", true);
        clock.Advance(1);
        road.HandleMediaEvent(u"M:\\", false);  // inside the quiet time: in doubt
        if (another) {
            volumes.AddVolume({u"N:\\"});
            drives.ScanDrives();
            ASSERT_EQ(drives.LastNewPath(), u"N:\\");
        }
        worker.RunAll();  // the drive does not answer: gone
        EXPECT_EQ(road.MediaInDoubt(), 0u);
        EXPECT_EQ(drives.LastNewPath(), another ? u"N:\\" : u"");
    }
}

// The clock is never moved here: both arrivals come in the very second of the construction, where
// an insertion would be dropped.
TEST_F(EventRoadTest, DevicesAreNotDebouncedAndTheirRemovalTakesOnlyTheirCandidates) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    PutEntry(u"ToolWnd", u"", u"<1>200;");
    const std::u16string path = u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}";
    road.HandleDeviceArrival(path);
    road.HandleDeviceArrival(path);
    // Two entries claim the device, and the second arrival of the same path leaves two candidates,
    // not four.
    ASSERT_EQ(candidates.GetCount(), 2);
    // The driver does not know the device: the row shows the (upper-cased) path.
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{
                          u"Name of CamWnd | \\\\?\\USB#VID_7C4E&PID_00C8#7#{X}",
                          u"Name of ToolWnd | \\\\?\\USB#VID_7C4E&PID_00C8#7#{X}"}));
    EXPECT_TRUE(processes.started.empty());  // two candidates: the user chooses

    // Differs from the device in the list just by the 8 in place of the 7, so a comparison of the
    // vendor and product parts alone would wrongly take the candidates away.
    road.RemoveDeviceCandidates(u"\\\\?\\USB#VID_7C4E&PID_00C8#8#{X}");
    EXPECT_EQ(candidates.GetCount(), 2);
    road.RemoveDeviceCandidates(path);  // compared without regard to letter case
    EXPECT_EQ(candidates.GetCount(), 0);
    EXPECT_FALSE(window.visible);
}

TEST_F(EventRoadTest, AHeldBackArrivalFillsItsRowsButShowsAndStartsNothingUntilTheUserDoes) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    display.actsByItself = false;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    // One candidate, which would start at once: its row is there, and nothing else happens.
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Name of ViewerWnd | data.abc"});
    EXPECT_TRUE(window.shows.empty());
    EXPECT_TRUE(targets.posted.empty());
    EXPECT_EQ(display.asked, (std::vector<std::pair<bool, std::u16string>>{{false, u"M:\\"}}));
    EXPECT_EQ(display.heldBack, std::vector<bool>{true});

    // The removal of a device refills the same rows: they stay held back, not shown.
    road.RemoveDeviceCandidates(u"\\\\?\\USB#VID_1#1#{X}");
    EXPECT_TRUE(window.shows.empty());
    EXPECT_EQ(display.heldBack, (std::vector<bool>{true, true}));

    // The user starts it by hand.
    road.LaunchSelected();
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]"});

    // The policy is read again at the next arrival: a device now starts at once.
    display.actsByItself = true;
    const std::u16string device = u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}";
    road.HandleDeviceArrival(device);
    EXPECT_EQ(display.asked.back(), std::make_pair(true, device));
    EXPECT_EQ(window.shows, std::vector<int>{platform::sw::kShow});
    EXPECT_EQ(processes.started.size() + targets.posted.size(), 2u);
}

TEST_F(EventRoadTest, ARowThatCannotBeAddedLeavesTheWindowAsItWas) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    // Makes the control refuse the row while the match itself still finds two candidates, so the
    // failure lies in filling the list alone.
    listView.refuseInsertItem = true;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    // An empty record of shows means the window was neither shown nor hidden, which a check of its
    // visibility alone could not tell.
    EXPECT_TRUE(window.shows.empty());
    EXPECT_FALSE(road.FillCandidateList());
}

TEST_F(EventRoadTest, TheMatchRunsOnTheWorkerAndOnlyItsResultReachesTheWindow) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    worker.onDemand = true;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    EXPECT_EQ(worker.Waiting(), 1u);
    EXPECT_EQ(road.MatchesUnderWay(), 1u);
    EXPECT_EQ(config.Entries().GetCount(), 0) << "the reload is the worker's";
    EXPECT_TRUE(window.shows.empty());
    EXPECT_TRUE(targets.posted.empty());

    EXPECT_EQ(matching->choosersReadied, 0);
    ASSERT_TRUE(worker.RunWork());
    EXPECT_TRUE(window.shows.empty()) << "found, but not back on the window yet";
    // What the chooser needs was readied on the worker, before its rows reach the window.
    EXPECT_EQ(matching->choosersReadied, 1);
    worker.RunCompleted();
    EXPECT_EQ(road.MatchesUnderWay(), 0u);
    EXPECT_EQ(config.Entries().GetCount(), 1);
    EXPECT_EQ(config.MediaRoot(), u"M:\\");
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Name of ViewerWnd | data.abc"});
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]"});

    // A medium that nothing claims readies nothing: no chooser will come of it.
    clock.Advance(5);
    road.HandleMediaEvent(u"N:\\", true);
    ASSERT_TRUE(worker.RunWork());
    worker.RunCompleted();
    EXPECT_EQ(matching->choosersReadied, 1);
}

// A match whose medium or device goes, or that a newer event for the same one overtakes, is
// stale: nothing of it is shown or started. Everything else keeps the order of the events.
TEST_F(EventRoadTest, StaleMatchesAreDroppedAndEveryOtherResultKeepsTheOrderOfItsEvent) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    files.AddFile(u"N:\\data.abc");
    const std::u16string device = u"\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}";
    const std::u16string openM = u"[open(\"M:\\data.abc\")]";
    const std::u16string openN = u"[open(\"N:\\data.abc\")]";
    const std::u16string connect = u"[usbconnect(\"\t" + device + u"\")]";
    const std::u16string mediumRow = u"Name of ViewerWnd | data.abc";
    const std::u16string deviceRow = u"Name of CamWnd | " + device;

    // Insertions and kRemoveMedium move the clock on by two seconds first, while
    // kRemoveMediumAtOnce leaves it, so that the removal falls into the quiet time. kRunOne lets
    // one piece of waiting work finish between two events.
    enum class Do { kInsert, kRemoveMedium, kRemoveMediumAtOnce, kArrive, kRemoveDevice, kRunOne };
    struct Step {
        Do what;
        std::u16string subject = {};
    };
    // The commands add up over the whole case, while the rows are those left at its end. The two
    // can differ: a medium removed after its result came back has had its command posted, but has
    // no row any more.
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::u16string> commands;
        std::vector<std::u16string> rows;
    };
    // Names the same device as the upper-case path, so its arrival has to overtake the match under
    // way instead of adding a second connect command.
    const std::u16string lowerDevice = u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}";
    const Case cases[] = {
        {"a medium removed while its match runs",
         {{Do::kInsert, u"M:\\"}, {Do::kRemoveMedium, u"M:\\"}},
         {},
         {}},
        {"the same medium inserted again overtakes the running match",
         {{Do::kInsert, u"M:\\"}, {Do::kInsert, u"M:\\"}},
         {openM},
         {mediumRow}},
        {"a medium removed within the quiet time after its insertion",
         {{Do::kInsert, u"M:\\"}, {Do::kRemoveMediumAtOnce, u"M:\\"}},
         {},
         {}},
        {"a medium removed within the quiet time after its result came back",
         {{Do::kInsert, u"M:\\"}, {Do::kRunOne}, {Do::kRemoveMediumAtOnce, u"M:\\"}},
         {openM},
         {}},
        {"another medium's removal leaves the match alone",
         {{Do::kInsert, u"M:\\"}, {Do::kRemoveMedium, u"N:\\"}},
         {openM},
         {mediumRow}},
        {"a removal after the result came back takes the candidates away as before",
         {{Do::kInsert, u"M:\\"}, {Do::kRunOne}, {Do::kRemoveMedium, u"M:\\"}},
         {openM},
         {}},
        {"an earlier medium's result still comes first and is launched",
         {{Do::kInsert, u"N:\\"}, {Do::kInsert, u"M:\\"}, {Do::kRemoveMedium, u"M:\\"}},
         {openN},
         {}},
        {"a device removed while it is read",
         {{Do::kArrive, device}, {Do::kRemoveDevice, device}},
         {},
         {}},
        {"the same device arriving again, in other letter case",
         {{Do::kArrive, device}, {Do::kArrive, lowerDevice}},
         {connect},
         {deviceRow}},
        {"a medium and a device keep the order of their events",
         {{Do::kInsert, u"M:\\"}, {Do::kArrive, device}},
         {openM, connect},
         {deviceRow}},
        {"a device removal waits for the medium's result before it",
         {{Do::kArrive, device},
          {Do::kRunOne},
          {Do::kInsert, u"M:\\"},
          {Do::kRemoveDevice, device}},
         {connect, openM},
         {mediumRow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned over in place, so the launcher goes on working with the same object while the
        // messages posted in the case before are forgotten. The windows are gone too and have to
        // be added again, or launches would wait for them.
        targets = platform::FakeTargetWindows();
        targets.Add(u"ViewerWnd", 4000);
        targets.Add(u"CamWnd", 4001);
        launcher.ReleaseAll();
        candidates.DeleteAll();
        config.SetMediaRoot(u"");
        // Comes after the candidates are deleted, so that it builds an empty list and hides the
        // window. Rows left by the case before could otherwise pass for this one's.
        road.FillCandidateList();
        worker.onDemand = true;
        for (const Step& step : c.steps) {
            switch (step.what) {
                case Do::kInsert:
                    // Exactly the length of the quiet time, so an insertion counts whether the one
                    // before it was in this case or in the last.
                    clock.Advance(2);
                    road.HandleMediaEvent(step.subject, true);
                    break;
                case Do::kRemoveMedium:
                    clock.Advance(2);
                    road.HandleMediaEvent(step.subject, false);
                    break;
                case Do::kRemoveMediumAtOnce:
                    road.HandleMediaEvent(step.subject, false);
                    break;
                case Do::kArrive:
                    road.HandleDeviceArrival(step.subject);
                    break;
                case Do::kRemoveDevice:
                    road.RemoveDeviceCandidates(step.subject);
                    break;
                case Do::kRunOne:
                    worker.RunNext();
                    break;
            }
        }
        // Runs what is left, including removals that waited behind an earlier match, so the checks
        // below see the final state.
        worker.RunAll();
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_EQ(Rows(), c.rows);
        // Tied to the expected rows: the window is visible exactly when the list has something in
        // it.
        EXPECT_EQ(window.visible, !c.rows.empty());
        EXPECT_EQ(road.MatchesUnderWay(), 0u);
    }
}

TEST_F(EventRoadTest, AnEventWhileALaunchWaitsIsHandledAndItsLaunchWaitsBehind) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    // The camera's program is already running and could be given its command at once, so any delay
    // below comes from the viewer's launch before it.
    targets.Add(u"CamWnd", 4001);
    // The viewer is not running: it is started, and its window comes after three seconds.
    processes.onStart = [&](std::uint32_t id) { targets.Add(u"ViewerWnd", id, targets.waits + 3); };
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    ASSERT_TRUE(launcher.IsWaiting());

    const std::u16string device = u"\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}";
    road.HandleDeviceArrival(device);
    EXPECT_EQ(Rows(), std::vector<std::u16string>{u"Name of CamWnd | " + device})
        << "the list follows the new event at once";
    // The list has room for one set of candidates, now the camera's, yet the viewer's launch is
    // still under way. It has to hold its own copy of what it launches, as its candidate is no
    // longer in the list.
    EXPECT_EQ(launcher.QueuedLaunches(), 1u);
    EXPECT_TRUE(targets.posted.empty());

    // The window is due at the third look, so these two must find nothing, and the camera's
    // command must not slip ahead in the meantime.
    Tick();
    Tick();
    EXPECT_TRUE(targets.posted.empty());
    Tick();
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_EQ(Commands(), (std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]",
                                                       u"[usbconnect(\"\t" + device + u"\")]"}))
        << "the waiting launch kept its own candidate and root";
    // The viewer alone had to be started; the camera's window was found when its launch had its
    // turn.
    EXPECT_EQ(processes.started.size(), 1u);
}

TEST_F(EventRoadTest, ADevicesIdentityIsReadOnceWhenItArrivesAndItsRowsUseIt) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    PutEntry(u"ToolWnd", u"", u"<1>200;");
    // The driver knows this device, so the rows show its name; for a device it does not know they
    // would show the upper-cased path.
    platform::SimulatedUsbIoDevice& device =
        matching->usb.AddUsbDevice(kSensorPath, 0x7C4E, 200, u"Sensor 200");
    road.HandleDeviceArrival(kSensorPath);
    // Taken after the arrival as the mark to compare with: the two rows share one reading of the
    // device, and building the list again must not add to the count.
    const std::size_t requests = device.requests.size();
    EXPECT_GT(requests, 0u);
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Name of CamWnd | Sensor 200",
                                                   u"Name of ToolWnd | Sensor 200"}));

    // The list is built again (another device leaves, a candidate is chosen): from what was kept.
    road.RemoveDeviceCandidates(kOtherPath);
    EXPECT_TRUE(road.FillCandidateList());
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(device.requests.size(), requests) << "the device was not asked again";
    EXPECT_EQ(candidates.GetAt(0).devs, std::vector<std::u16string>{kSensorPath})
        << "a path the driver knows stays as the system gave it";
    // The handles opened to read the identity must be closed by now, or a device would stay in use
    // after its match is over.
    EXPECT_TRUE(matching->usb.AllClosed());
}

TEST_F(EventRoadTest, WhatAMatchReportsIsShownOnceItsResultIsBack) {
    worker.onDemand = true;
    road.HandleDeviceArrival(u"\\\\?\\USB#VID_7C4E&PID_0X#1#{X}");
    // Filled in after the event has been handled, while its match still waits on the worker. The
    // text can therefore reach the user by way of the match's result only.
    matching->reports = {{u"Unable to load string from stringtable!\nId: 10030", u"Flinkwerk Agent",
                          platform::mbstyle::kIconError}};
    EXPECT_TRUE(messages.shown.empty());
    worker.RunAll();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Unable to load string from stringtable!\nId: 10030");
    EXPECT_EQ(messages.shown[0].style, platform::mbstyle::kIconError);
}

// A removal calls off what waits for its medium or device: the launch whose program is starting
// or whose window is awaited ends without a command, and the launches queued for it go. The queue
// moves on to the others.
TEST_F(EventRoadTest, ARemovalCallsOffTheLaunchesOfItsMediumOrDevice) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    const std::u16string device = u"\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}";
    const std::u16string openM = u"[open(\"M:\\data.abc\")]";
    const std::u16string connect = u"[usbconnect(\"\t" + device + u"\")]";
    enum class Gone { kNothing, kMedium, kDevice, kOtherMedium };
    struct Case {
        const char* what;
        bool startStillRunning;  // the removal comes while the viewer's start is on the worker
        Gone gone;
        std::vector<std::u16string> commands;
    };
    // The viewer is not running and its launch comes first, so the camera's launch queues behind
    // it although its window exists. Each removal must strike just its own launch: with the medium
    // gone, connect is still posted, and with the device gone, openM is.
    const Case cases[] = {
        {"nothing removed", false, Gone::kNothing, {openM, connect}},
        {"the medium removed while its window is awaited", false, Gone::kMedium, {connect}},
        {"the medium removed while its program starts", true, Gone::kMedium, {connect}},
        {"the device removed while its launch is queued", false, Gone::kDevice, {openM}},
        {"another medium removed", false, Gone::kOtherMedium, {openM, connect}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        targets = platform::FakeTargetWindows();
        processes.started.clear();
        // Ends any launch still open from the case before; a launch left waiting would keep the
        // new ones in the queue.
        launcher.ReleaseAll();
        targets.Add(u"CamWnd", 4001);
        // The viewer is not running: its window comes three seconds after its start.
        processes.onStart = [&](std::uint32_t id) {
            // The count of waits is read when the program starts, not when the case begins, so the
            // window comes three looks after the start even if the start was held on the worker.
            // The id ties the window to the started process.
            targets.Add(u"ViewerWnd", id, targets.waits + 3);
        };
        // The case before may have left the worker on demand. Here the match and the start have to
        // run within the calls, so that the launch is already waiting for its window.
        worker.onDemand = false;
        clock.Advance(5);
        road.HandleMediaEvent(u"M:\\", true);
        road.HandleDeviceArrival(device);
        ASSERT_TRUE(launcher.IsWaiting());
        ASSERT_EQ(launcher.QueuedLaunches(), 1u);
        if (c.startStillRunning) {
            // Played again with the start held on the worker.
            launcher.ReleaseAll();
            // Switched only after the launches of the first pass are released. That pass has
            // posted nothing, as no second has gone by, so the commands checked at the end come
            // from the second pass alone. The clock then moves on so that the repeated insertion
            // counts.
            worker.onDemand = true;
            clock.Advance(5);
            road.HandleMediaEvent(u"M:\\", true);
            worker.RunNext();  // the match comes back and the start is given to the worker
            road.HandleDeviceArrival(device);  // its match waits behind the start
            ASSERT_TRUE(launcher.IsStarting());
        }
        switch (c.gone) {
            case Gone::kNothing:
                break;
            case Gone::kMedium:
                road.HandleMediaEvent(u"M:\\", false);
                break;
            case Gone::kDevice:
                // In other letter case than the arrival, so the queued launch must be found
                // without regard to case, like the candidates.
                road.RemoveDeviceCandidates(u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}");
                break;
            case Gone::kOtherMedium:
                road.HandleMediaEvent(u"N:\\", false);
                break;
        }
        worker.RunAll();
        // Five seconds are more than the three the viewer's window needs, so a launch that was not
        // really called off would have posted its command by the end.
        for (int second = 0; second < 5; ++second) {
            Tick();
        }
        EXPECT_EQ(Commands(), c.commands);
        EXPECT_FALSE(launcher.IsWaiting());
        EXPECT_EQ(launcher.QueuedLaunches(), 0u);
    }
}

// The user's OK while matches are under way: each starts again from the saved configuration, in
// its place, and the result read before the OK never replaces the entries or launches what the
// user has just switched off.
TEST_F(EventRoadTest, AMatchOfAnOlderConfigurationStartsAgainFromTheNewOneAndKeepsItsPlace) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    files.AddFile(u"N:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    targets.Add(u"CamWnd", 4001);
    const std::u16string device = u"\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}";
    // In this fixture the entries come into the configuration with a match's result, which is held
    // back here. Without this load there would be nothing to copy and edit below.
    config.Load();
    worker.onDemand = true;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    road.HandleDeviceArrival(device);
    // Leaves the two matches at different stages: the medium's has finished reading but its result
    // is not back, and the device's has not begun. Both must end up with the new configuration.
    ASSERT_TRUE(worker.RunWork()) << "the medium's match has read the registry";

    // The user switches the viewer off and presses OK.
    CVazezozeDataArray edited;
    // The edit is made on copies, so the configuration keeps its entries unchanged until
    // SaveEntries takes the edited ones.
    for (int i = 0; i < config.Entries().GetCount(); ++i) {
        edited.AddCopy(config.Entries().GetAt(i));
    }
    for (int i = 0; i < edited.GetCount(); ++i) {
        edited.GetAt(i).active = edited.GetAt(i).key != u"ViewerWnd";
    }
    const std::uint64_t before = config.Generation();
    EXPECT_TRUE(config.SaveEntries(edited).empty());
    EXPECT_GT(config.Generation(), before);
    // Called after the save, so that the matches started again read the new entries; before it
    // they would read the old ones once more.
    road.OnConfigurationChanged();
    EXPECT_EQ(road.MatchesUnderWay(), 2u) << "both started again; the older results are dropped";

    clock.Advance(5);
    road.HandleMediaEvent(u"N:\\", true);
    worker.RunAll();
    for (int i = 0; i < config.Entries().GetCount(); ++i) {
        const CVazezozeDataItem& entry = config.Entries().GetAt(i);
        EXPECT_EQ(entry.active, entry.key != u"ViewerWnd") << "no older state was put back";
    }
    // The connect command appears once although the device's match was started twice: the older
    // run gave no result that counted.
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[usbconnect(\"\t" + device + u"\")]"})
        << "the switched-off viewer claims neither medium";
    EXPECT_EQ(road.MatchesUnderWay(), 0u);
}

// A removal waits for no work: while a match is under way (or held up) on the worker, the rows of
// the medium removed go at once, and the OK then finds nothing to start.
TEST_F(EventRoadTest, ARemovalTakesItsRowsAwayAtOnceWhateverIsUnderWay) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    PutEntry(u"CamWnd", u"", u"<1>200;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    targets.Add(u"EditorWnd", 4001);
    targets.Add(u"CamWnd", 4002);
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    ASSERT_EQ(Rows().size(), 2u) << "two candidates: the chooser waits";
    worker.onDemand = true;
    road.HandleDeviceArrival(u"\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}");  // its match is under way
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", false);
    EXPECT_TRUE(Rows().empty()) << "the removal does not wait behind the match";
    EXPECT_FALSE(window.visible);
    road.LaunchSelected();
    EXPECT_TRUE(targets.posted.empty());
    worker.RunAll();
    EXPECT_EQ(Commands(), std::vector<std::u16string>{
                              u"[usbconnect(\"\t\\\\?\\USB#VID_7C4E&PID_00C8#7#{X}\")]"});
}

// "Always use this program": the user ticks the box and starts a row; exactly that set of
// claimants goes to that entry from then on, without the chooser.
TEST_F(EventRoadTest, ARememberedChoiceStartsItsEntryForExactlyItsSetAndNeverASwitchedOffOne) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    PutEntry(u"PrinterWnd", u"<1>*.xyz;");
    files.AddFile(u"M:\\data.abc");
    for (const char16_t* key : {u"ViewerWnd", u"EditorWnd", u"PrinterWnd"}) {
        targets.Add(key, 4000 + static_cast<std::uint32_t>(targets.windows.size()));
    }
    auto insert = [&] {
        window.Show(platform::sw::kHide);
        clock.Advance(5);
        road.HandleMediaEvent(u"M:\\", true);
    };
    auto startedKeys = [&] {
        std::vector<std::u16string> keys;
        for (const auto& posted : targets.posted) {
            keys.push_back(targets.Window(posted.window)->className);
        }
        return keys;
    };

    insert();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(window.visible);
    const std::u16string second = candidates.GetAt(1).key;
    listView.SetItemState(-1, 0, platform::lvis::kSelected | platform::lvis::kFocused);
    listView.SetItemState(1, platform::lvis::kSelected, platform::lvis::kSelected);
    platform::FakeRowCanvas canvas;
    list.DrawItem(1, canvas);
    road.LaunchSelected(true);
    EXPECT_EQ(startedKeys(), std::vector<std::u16string>{second});
    EXPECT_TRUE(choices.Any());

    // The same two claim again: the second starts at once and the window stays hidden, with the
    // rows there for "bring to front".
    insert();
    EXPECT_EQ(startedKeys(), (std::vector<std::u16string>{second, second}));
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(Rows().size(), 2u);

    // A third claimant makes another set: the chooser comes, nothing starts.
    files.AddFile(u"M:\\data.xyz");
    insert();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(startedKeys().size(), 2u);

    // The remembered entry switched off: the other two are a set without a choice, and the
    // stale choice goes; switched on again, the chooser comes for the first set too.
    registry.PutDword(platform::kCurrentUser, std::u16string(vazezoze::kLauncherKey) + second,
                      u"Activ", 0);
    insert();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(startedKeys().size(), 2u);
    EXPECT_FALSE(choices.Any());
    registry.PutDword(platform::kCurrentUser, std::u16string(vazezoze::kLauncherKey) + second,
                      u"Activ", 1);
    files.RemoveTree(u"M:\\data.xyz");
    insert();
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(startedKeys().size(), 2u);
}

// The administrator's word goes before the user's: a held-back arrival starts no remembered
// choice either, and its rows are there but not shown; without the policy the choice starts.
TEST_F(EventRoadTest, AHeldBackArrivalStartsNoRememberedChoiceEither) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    targets.Add(u"EditorWnd", 4001);
    auto insert = [&] {
        window.Show(platform::sw::kHide);
        window.shows.clear();
        clock.Advance(5);
        road.HandleMediaEvent(u"M:\\", true);
    };
    insert();
    ASSERT_EQ(Rows().size(), 2u);
    listView.SetItemState(-1, 0, platform::lvis::kSelected | platform::lvis::kFocused);
    listView.SetItemState(1, platform::lvis::kSelected, platform::lvis::kSelected);
    platform::FakeRowCanvas canvas;
    list.DrawItem(1, canvas);
    road.LaunchSelected(true);
    ASSERT_EQ(targets.posted.size(), 1u);
    ASSERT_TRUE(choices.Any());

    display.actsByItself = false;
    insert();
    EXPECT_EQ(targets.posted.size(), 1u) << "nothing starts by itself";
    EXPECT_TRUE(window.shows.empty());
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(Rows().size(), 2u) << "for \"bring to front\"";
    EXPECT_EQ(display.heldBack, std::vector<bool>{true});
    EXPECT_TRUE(choices.Any()) << "the choice stays for the day the policy goes";

    display.actsByItself = true;
    insert();
    EXPECT_EQ(targets.posted.size(), 2u) << "the remembered entry starts at once";
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(display.heldBack, std::vector<bool>{true});
}

TEST_F(EventRoadTest, ADevicesChoiceHoldsForItsKeyAndAnUntickedStartRemembersNothing) {
    PutEntry(u"CamWnd", u"<1>*.abc;", u"<1>200;");
    PutEntry(u"ToolWnd", u"<1>*.abc;", u"<1>200;");
    targets.Add(u"CamWnd", 4001);
    targets.Add(u"ToolWnd", 4002);
    const std::u16string path = u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}";
    road.HandleDeviceArrival(path);
    ASSERT_EQ(Rows().size(), 2u);
    road.LaunchSelected(false);
    EXPECT_FALSE(choices.Any());
    road.LaunchSelected(true);
    ASSERT_TRUE(choices.Any());
    EXPECT_EQ(choices.Read().choices[0].subject, u"Device 200");
    const std::size_t started = targets.posted.size();

    window.Show(platform::sw::kHide);
    road.HandleDeviceArrival(path);
    EXPECT_EQ(targets.posted.size(), started + 1);
    EXPECT_FALSE(window.visible);
    // A medium that the same two claim is another kind of subject.
    files.AddFile(u"M:\\data.abc");
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    EXPECT_TRUE(window.visible);
    EXPECT_EQ(targets.posted.size(), started + 1);
}

// A removal inside the quiet time after an accepted insertion, then the arrival again: a volume
// mounted again at once (the medium there all along) is still launched or offered, once; a medium
// really pulled is handed to nobody. The look at the drive decides, whenever the removal comes:
// while the match runs, after its rows are shown, while the program starts or once its window is
// there.
TEST_F(EventRoadTest, AMediumReportedGoneAndBackInsideTheQuietTimeIsLaunchedOnlyWhenItIsThere) {
    const std::u16string openM = u"[open(\"M:\\data.abc\")]";
    enum class When { kMatchRunning, kResultBack, kProgramStarting, kWindowFound };
    struct Case {
        const char* what;
        bool twoClaimants;
        When when;
        bool there;  // the drive's root answers the look
        std::size_t commands;
        std::size_t rows;
    };
    const Case cases[] = {
        {"one claimant, removed while the match runs, there", false, When::kMatchRunning, true, 1,
         1},
        {"one claimant, removed while the match runs, gone", false, When::kMatchRunning, false, 0,
         0},
        {"one claimant, removed while its program starts, there", false, When::kProgramStarting,
         true, 1, 1},
        {"one claimant, removed while its program starts, gone", false, When::kProgramStarting,
         false, 0, 0},
        {"one claimant, removed once its window came, there", false, When::kWindowFound, true, 1,
         1},
        {"one claimant, removed once its window came, gone", false, When::kWindowFound, false, 0,
         0},
        {"two claimants, removed while the match runs, there", true, When::kMatchRunning, true, 0,
         2},
        {"two claimants, removed while the match runs, gone", true, When::kMatchRunning, false, 0,
         0},
        {"two claimants, removed once the chooser shows, there", true, When::kResultBack, true, 0,
         2},
        {"two claimants, removed once the chooser shows, gone", true, When::kResultBack, false, 0,
         0},
    };
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.twoClaimants) {
            PutEntry(u"EditorWnd", u"<1>*.abc;");
        }
        targets = platform::FakeTargetWindows();
        launcher.ReleaseAll();
        candidates.DeleteAll();
        road.FillCandidateList();
        matching->volumes.drives.clear();
        matching->pausedMilliseconds = 0;
        // The viewer is not running: its window comes at the third look after its start.
        processes.onStart = [&](std::uint32_t id) {
            targets.Add(u"ViewerWnd", id, targets.waits + 3);
        };
        worker.onDemand = true;
        clock.Advance(5);
        matching->volumes.SetDrive(u'M', platform::drivetype::kRemovable);
        road.HandleMediaEvent(u"M:\\", true);
        if (c.when != When::kMatchRunning) {
            ASSERT_TRUE(worker.RunNext());  // the rows are shown, the program's start given
        }
        if (c.when == When::kWindowFound) {
            ASSERT_TRUE(worker.RunNext());
            Tick();
            Tick();
            ASSERT_TRUE(targets.posted.empty());  // the window comes at the next look
        }
        if (!c.there) {
            matching->volumes.RemoveDrive(u'M');
        }
        road.HandleMediaEvent(u"M:\\", false);  // inside the quiet time
        road.HandleMediaEvent(u"M:\\", true);   // a repeat, ignored
        EXPECT_EQ(road.MediaInDoubt(), 1u);
        if (c.when == When::kWindowFound) {
            Tick();
            EXPECT_TRUE(targets.posted.empty()) << "the command waits for the look";
            EXPECT_TRUE(launcher.IsHolding());
        }
        worker.RunAll();
        for (int second = 0; second < 4; ++second) {
            Tick();
        }
        EXPECT_EQ(road.MediaInDoubt(), 0u);
        EXPECT_EQ(targets.posted.size(), c.commands);
        if (c.commands == 1) {
            EXPECT_EQ(Commands(), std::vector<std::u16string>{openM});
        }
        EXPECT_EQ(Rows().size(), c.rows);
        EXPECT_EQ(window.visible, c.rows > 0);
        EXPECT_FALSE(launcher.IsWaiting());
        // A drive that does not answer is asked again until the quiet time is over, no longer.
        EXPECT_EQ(matching->pausedMilliseconds, c.there ? 0u : 2000u);
    }
}

// Pulled inside the quiet time and put in again after it, while the look still waits behind other
// work: the first insertion's launch is called off, and the second one's command is the only one.
TEST_F(EventRoadTest, AMediumPutInAgainAfterTheQuietTimeEndsTheDoubtOfItsRemoval) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    // The viewer is not running: its window comes at the second look after its start.
    processes.onStart = [&](std::uint32_t id) { targets.Add(u"ViewerWnd", id, targets.waits + 2); };
    worker.onDemand = true;
    clock.Advance(5);
    matching->volumes.SetDrive(u'M', platform::drivetype::kRemovable);
    road.HandleMediaEvent(u"M:\\", true);
    ASSERT_TRUE(worker.RunNext());  // the match, and the program's start
    clock.Advance(1);
    matching->volumes.RemoveDrive(u'M');
    road.HandleMediaEvent(u"M:\\", false);  // inside the quiet time: in doubt, its look queued
    EXPECT_EQ(road.MediaInDoubt(), 1u);
    clock.Advance(2);
    matching->volumes.SetDrive(u'M', platform::drivetype::kRemovable);
    road.HandleMediaEvent(u"M:\\", true);  // a new insertion, before the look has run
    EXPECT_EQ(road.MediaInDoubt(), 0u);
    worker.RunAll();  // the old look finds the medium there: it decides nothing any more
    for (int second = 0; second < 6; ++second) {
        Tick();
    }
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]"});
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_FALSE(launcher.IsWaiting());
}

// The volume comes back while the look asks again: the medium is there.
TEST_F(EventRoadTest, TheLookAsksAgainUntilTheQuietTimeIsOver) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
    worker.onDemand = true;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    clock.Advance(1);
    road.HandleMediaEvent(u"M:\\", false);  // one second of quiet time left
    int pauses = 0;
    matching->onPause = [&] {
        if (++pauses == 3) {
            matching->volumes.SetDrive(u'M', platform::drivetype::kRemovable);
        }
    };
    worker.RunAll();
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"M:\\data.abc\")]"});

    // Asked to stop (the agent's end), the look gives up at once and nothing comes back.
    matching->volumes.drives.clear();
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    road.HandleMediaEvent(u"M:\\", false);
    pauses = 0;
    matching->onPause = [&] { ++pauses; };
    ASSERT_TRUE(worker.RunNext());  // the match
    ASSERT_TRUE(worker.Take());     // the look is under way
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_EQ(pauses, 1);
}

// A medium's file search reads the clock at each name: it ends at the medium's removal (or a newer
// event for it), and after its bound, when a medium that stops answering claims nothing.
TEST_F(EventRoadTest, AFileSearchEndsAtItsMediumsRemovalOrAfterItsBound) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    for (int i = 0; i < 50; ++i) {
        files.AddFile(u"M:\\f" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                      std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u".abc");
    }
    targets.Add(u"ViewerWnd", 4000);
    enum class Meanwhile { kNothing, kSlowMedium, kRemoved, kInsertedAgain };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
        int leastReadings;  // of the clock in the first search, about one a name
        int mostReadings;
        std::size_t commands;
    };
    const Case cases[] = {
        {"a medium that answers is searched to its end", Meanwhile::kNothing, 50, 60, 1},
        {"a medium too slow for the bound claims nothing", Meanwhile::kSlowMedium, 4, 6, 0},
        {"the medium removed meanwhile", Meanwhile::kRemoved, 3, 5, 0},
        // The first search ends; the one of the newer event runs to its end.
        {"the medium inserted again meanwhile", Meanwhile::kInsertedAgain, 3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        targets.posted.clear();
        worker.onDemand = true;
        matching->readings = 0;
        matching->elapsedPerReading = c.meanwhile == Meanwhile::kSlowMedium ? 5000 : 0;
        matching->onReading = [&] {
            if (matching->readings == 3 && c.meanwhile == Meanwhile::kRemoved) {
                clock.Advance(5);
                road.HandleMediaEvent(u"M:\\", false);
            } else if (matching->readings == 3 && c.meanwhile == Meanwhile::kInsertedAgain) {
                clock.Advance(5);
                road.HandleMediaEvent(u"M:\\", true);
            }
        };
        clock.Advance(5);
        road.HandleMediaEvent(u"M:\\", true);
        ASSERT_TRUE(worker.RunNext());
        const int firstSearch = matching->readings;
        EXPECT_GE(firstSearch, c.leastReadings);
        EXPECT_LE(firstSearch, c.mostReadings);
        worker.RunAll();
        EXPECT_EQ(targets.posted.size(), c.commands);
        matching->onReading = nullptr;
    }
}
