#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "launch/EventRoad.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/device_io_fake.h"
#include "platform/fake/device_setup_fake.h"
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
#include "support/launcher_entry.h"
#include "ui/SmartListCtrl.h"

class EventRoadTest : public ::testing::Test {
protected:
    EventRoadTest() {
        listView.columns = {{u"Application", 200, 0}, {u"File or device", 400, 0}};
        files.AddFolder(u"M:\\");
        files.AddFolder(u"N:\\");
    }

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
        std::vector<std::u16string> rows;
        for (int row = 0; row < listView.GetItemCount(); ++row) {
            rows.push_back(listView.GetItemText(row, 0, 260) + u" | " +
                           listView.GetItemText(row, 1, 260));
        }
        return rows;
    }

    std::vector<std::u16string> Commands() {
        std::vector<std::u16string> commands;
        for (const auto& posted : targets.posted) {
            commands.push_back(atoms.Name(static_cast<platform::Atom>(posted.lParam)));
        }
        return commands;
    }

    platform::FakeRegistry registry;
    platform::FakeWindow window;
    platform::FakeClock clock;
    platform::FakeFileSearch files;
    platform::FakeDeviceSetup deviceSetup;
    platform::FakeDeviceIo deviceIo;
    SetupApiTable setupApi{deviceSetup};
    CUsbDeviceLookup usbLookup{setupApi, deviceIo};
    platform::FakeTextLoader texts;
    CDeviceIdentityParser devices{usbLookup, texts};
    platform::FakeTargetWindows targets;
    platform::FakeProcessStart processes;
    platform::FakeGlobalAtoms atoms;
    platform::FakeTimers timers;
    platform::FakeMessageBox messages;
    CLauncher launcher{
        LauncherPorts{targets, processes, atoms, timers, clock, messages, texts, files}};
    platform::FakeListView listView;
    CSmartListCtrl list{listView};
    platform::FakeVolumes volumes;
    CDriveScanner drives{volumes};
    CVazezozeData config{registry};
    CVazezozeDataArray candidates;
    CMatchObserver silent;
    CEventRoad road{EventRoadPorts{window, clock, files, devices, launcher, messages, texts},
                    config,
                    candidates,
                    list,
                    drives,
                    silent};
};

TEST_F(EventRoadTest, OneClaimingEntryIsShownAndLaunchedAtOnce) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    targets.Add(u"ViewerWnd", 4000);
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
    EXPECT_TRUE(targets.posted.empty());

    // The user picks the second row and presses OK.
    listView.SetItemState(-1, 0, platform::lvis::kSelected | platform::lvis::kFocused);
    listView.SetItemState(1, platform::lvis::kSelected, platform::lvis::kSelected);
    platform::FakeRowCanvas canvas;
    list.DrawItem(1, canvas);
    road.LaunchSelected();
    ASSERT_EQ(targets.posted.size(), 1u);
    EXPECT_EQ(targets.posted[0].window, targets.FindByClass(candidates.GetAt(1).key));
}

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
    const Step steps[] = {
        {0, u"M:\\", true, 0},   // right after start: within the window of the construction
        {2, u"M:\\", true, 1},   // two whole seconds later: a new event
        {1, u"N:\\", true, 1},   // another medium, one second later: dropped
        {0, u"M:\\", false, 1},  // a removal is debounced too: the candidate stays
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
    EXPECT_FALSE(window.visible);
}

TEST_F(EventRoadTest, DevicesAreNotDebouncedAndTheirRemovalTakesOnlyTheirCandidates) {
    PutEntry(u"CamWnd", u"", u"<1>200;");
    PutEntry(u"ToolWnd", u"", u"<1>200;");
    const std::u16string path = u"\\\\?\\usb#vid_7c4e&pid_00c8#7#{x}";
    road.HandleDeviceArrival(path);
    road.HandleDeviceArrival(path);
    ASSERT_EQ(candidates.GetCount(), 2);
    // The driver does not know the device: the row shows the (upper-cased) path.
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{
                          u"Name of CamWnd | \\\\?\\USB#VID_7C4E&PID_00C8#7#{X}",
                          u"Name of ToolWnd | \\\\?\\USB#VID_7C4E&PID_00C8#7#{X}"}));
    EXPECT_TRUE(processes.started.empty());  // two candidates: the user chooses

    road.RemoveDeviceCandidates(u"\\\\?\\USB#VID_7C4E&PID_00C8#8#{X}");
    EXPECT_EQ(candidates.GetCount(), 2);
    road.RemoveDeviceCandidates(path);  // compared without regard to letter case
    EXPECT_EQ(candidates.GetCount(), 0);
    EXPECT_FALSE(window.visible);
}

TEST_F(EventRoadTest, ARowThatCannotBeAddedLeavesTheWindowAsItWas) {
    PutEntry(u"ViewerWnd", u"<1>*.abc;");
    PutEntry(u"EditorWnd", u"<1>*.abc;");
    files.AddFile(u"M:\\data.abc");
    listView.refuseInsertItem = true;
    clock.Advance(5);
    road.HandleMediaEvent(u"M:\\", true);
    EXPECT_TRUE(window.shows.empty());
    EXPECT_FALSE(road.FillCandidateList());
}
