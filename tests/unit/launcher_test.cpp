/*
 * Drives CLauncher with fakes for windows, process start, atoms, timers, clock and worker, and
 * follows a launch from its candidate to the command that the target receives. If the target's
 * window exists, it is brought up and gets a message naming an atom that holds the command text.
 * Otherwise the program is started on the worker, and timer ticks look for its window until thirty
 * seconds have passed. Launches that arrive meanwhile queue up in order. Atoms stay outstanding
 * until they are acknowledged, too old, too many or released. Time and ticks move only when a test
 * moves them.
 */
#include "launch/Launcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/Product.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/target_windows_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/worker_fake.h"
#include "support/borrowed.h"
#include "support/text.h"

using namespace platform;

namespace {

constexpr std::uintptr_t kAgentWindow = 0x517;
// The windows added by Running belong to this process, so the log must show "allow 4321" before
// the command is posted to one of them.
constexpr std::uint32_t kTargetProcess = 4321;

// The key is the class name by which the launcher finds the target's window, so it has to match
// the class of the window that a test adds. The program is left unquoted, with an argument.
CVazezozeDataItem FileCandidate(std::u16string file, std::u16string key = u"PicView32") {
    CVazezozeDataItem item;
    item.active = true;
    item.key = std::move(key);
    item.name = u"Picture Viewer";
    item.prog = u"C:\\Tools\\picview.exe /tray";
    item.files = {std::move(file)};
    return item;
}

// FileCandidate({}) leaves one empty file name in the list. It is cleared here because a device
// candidate must have no file at all.
CVazezozeDataItem DeviceCandidate(std::u16string path, std::u16string text) {
    CVazezozeDataItem item = FileCandidate({});
    item.files.clear();
    item.devs = {std::move(path)};
    item.deviceText = std::move(text);
    return item;
}

class LauncherTest : public ::testing::Test {
protected:
    void Launch(const CVazezozeDataItem& candidate, std::u16string_view root = u"E:\\") {
        launcher.LaunchCandidate(candidate, root, kAgentWindow);
    }

    // A running target with its main window.
    WindowHandle Running(std::u16string className = u"PicView32") {
        return windows.Add(std::move(className), kTargetProcess);
    }

    // The commands posted so far, read back from their atoms.
    std::vector<std::u16string> Commands() {
        // An atom that has been deleted reads back as empty text, so this must be called before
        // the acknowledgements or releases a test makes.
        std::vector<std::u16string> commands;
        for (const auto& posted : windows.posted) {
            EXPECT_EQ(posted.message, launch::kCommandMessage);
            EXPECT_EQ(posted.wParam, kAgentWindow);
            commands.push_back(atoms.Name(static_cast<Atom>(posted.lParam)));
        }
        return commands;
    }

    Atom PostedAtom(std::size_t index) {
        return static_cast<Atom>(windows.posted.at(index).lParam);
    }

    // The look timer's ticks as the system delivers them while it is set, each a second in which
    // a starting program may come up; answers how many there were (at most `limit`).
    int TickWhileSet(int limit = 100) {
        int ticks = 0;
        // The condition also protects the next line: operator[] on a map would insert an entry for
        // a timer that is not set. The limit ends the loop if the launcher never stops its timer.
        while (timers.armed.count(launch::kLookTimerId) == 1 && ticks < limit) {
            EXPECT_EQ(timers.armed[launch::kLookTimerId], 1000u);
            // The world moves on before the tick is delivered, so the look sees the windows and
            // the time as they are one second later.
            windows.Wait();
            clock.Advance(1);
            EXPECT_TRUE(launcher.OnTimer(launch::kLookTimerId));
            ++ticks;
        }
        return ticks;
    }

    FakeTargetWindows windows;
    FakeProcessStart processes;
    FakeGlobalAtoms atoms;
    FakeTimers timers;
    FakeClock clock;
    FakeMessageBox boxes;
    FakeFileSearch files;
    // The %s takes the candidate's program line. The text about memory has no placeholder and is
    // shown as it is.
    FakeTextLoader texts{{{10019, u"No memory."},
                          {10020, u"Bad format: %s"},
                          {10021, u"No folder: %s"},
                          {10022, u"No file: %s"},
                          {10024, u"Start failed: %s"}}};
    // Carries out work as soon as it is given, so most tests see the start finished when Launch
    // returns. With onDemand set, the work waits until the test runs it.
    FakeWorker worker;
    // Declared last and therefore destroyed first: its destructor still deletes outstanding atoms
    // through the fake above.
    CLauncher launcher{LauncherPorts{windows, worker, Borrowed(processes), atoms, timers, clock,
                                     boxes, texts, Borrowed(files)}};
};

TEST(BuildCommand, FileAndDeviceCommands) {
    struct Case {
        const char* what;
        CVazezozeDataItem candidate;
        std::u16string root;
        std::u16string command;
    };
    CVazezozeDataItem twoDevices = DeviceCandidate(u"\\\\?\\USB#A", u"A");
    twoDevices.devs.push_back(u"\\\\?\\USB#B");
    CVazezozeDataItem nothing = FileCandidate({});
    nothing.files.clear();
    // The root is put before the file name as it stands, so it must end with a backslash. In a
    // device command a tab separates text and path and stays even when the text is empty, which
    // keeps the path in second place. Two devices, or neither a file nor a device, give an empty
    // command.
    const Case cases[] = {
        {"file", FileCandidate(u"data.abc"), u"E:\\", u"[open(\"E:\\data.abc\")]"},
        {"file under a mount folder", FileCandidate(u"x y.abc"), u"C:\\mnt\\stick\\",
         u"[open(\"C:\\mnt\\stick\\x y.abc\")]"},
        {"device", DeviceCandidate(u"\\\\?\\USB#VID_0B1E&PID_012A#5", u"Camera 2000"), u"E:\\",
         u"[usbconnect(\"Camera 2000\t\\\\?\\USB#VID_0B1E&PID_012A#5\")]"},
        {"device without text", DeviceCandidate(u"\\\\?\\USB#X", u""), u"",
         u"[usbconnect(\"\t\\\\?\\USB#X\")]"},
        {"two devices", twoDevices, u"E:\\", u""},
        {"neither", nothing, u"E:\\", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(launch::BuildCommand(c.candidate, c.root), c.command);
    }
}

TEST_F(LauncherTest, ARunningMinimisedTargetWithADialogIsBroughtUpAndGetsTheCommandAtOnce) {
    const WindowHandle main = Running();
    const WindowHandle dialog = windows.Add(u"#32770", kTargetProcess);
    windows.Window(main)->minimized = true;
    windows.Window(main)->popup = dialog;

    Launch(FileCandidate(u"data.abc"));

    const std::string m = std::to_string(main);
    const std::string d = std::to_string(dialog);
    // The main window comes first and is restored, then its dialog is put in front of it. The
    // target's process is allowed before the post, so this is settled by the time it can read the
    // command.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"foreground " + m, "top " + m, "restore " + m,
                                        "foreground " + d, "top " + d,
                                        "allow " + std::to_string(kTargetProcess), "post " + m}));
    EXPECT_EQ(Commands(), (std::vector<std::u16string>{u"[open(\"E:\\data.abc\")]"}));
    EXPECT_TRUE(processes.started.empty());
    EXPECT_TRUE(timers.log.empty()) << "nothing to wait for";
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LauncherTest, ARunningTargetInFrontIsNotRestored) {
    const WindowHandle main = Running();
    Launch(FileCandidate(u"data.abc"));
    const std::string m = std::to_string(main);
    // The same sequence without "restore" and without the dialog's two steps: both depend on the
    // state of the window.
    EXPECT_EQ(windows.log,
              (std::vector<std::string>{"foreground " + m, "top " + m,
                                        "allow " + std::to_string(kTargetProcess), "post " + m}));
}

TEST_F(LauncherTest, AStartedTargetGetsTheCommandWhenItsWindowAppears) {
    // One look, some looks, and the last look that still falls within the thirty seconds; a window
    // that needs 31 is covered by a test of its own.
    for (int look : {1, 7, 30}) {
        SCOPED_TRACE(look);
        windows = FakeTargetWindows();
        timers.log.clear();
        processes.started.clear();
        processes.onStart = [&](std::uint32_t processId) {
            // The count is relative to the waits so far: with look at 7, the window becomes
            // visible at the seventh wait after the start.
            windows.Add(u"PicView32", processId, windows.waits + look);
        };

        Launch(FileCandidate(u"data.abc"));

        // The program is not there in this world: it is started by its own name, which fails
        // on a real system, and the fake starts it all the same.
        EXPECT_EQ(processes.started,
                  (std::vector<std::u16string>{u"\"C:\\Tools\\picview.exe\" /tray"}));
        EXPECT_TRUE(launcher.IsWaiting()) << "the launch returns at once";
        EXPECT_TRUE(windows.posted.empty());
        EXPECT_EQ(TickWhileSet(), look) << "the first look comes one interval after the start";
        EXPECT_FALSE(launcher.IsWaiting());
        EXPECT_TRUE(timers.armed.empty());
        ASSERT_EQ(windows.posted.size(), 1u);
        EXPECT_EQ(atoms.Name(PostedAtom(0)), u"[open(\"E:\\data.abc\")]");
        // The fake chooses the process id at the start, so it is read from the only window there
        // is rather than from a constant.
        const std::string started = std::to_string(windows.windows.front().processId);
        EXPECT_NE(std::find(windows.log.begin(), windows.log.end(), "allow " + started),
                  windows.log.end());
        // No acknowledgement comes in this test, so the atom is deleted here before the next round
        // begins.
        launcher.ReleaseAll();
    }
}

TEST_F(LauncherTest, AnUnquotedProgramWithBlanksIsStartedByTheExplicitNameOfTheProgramItNames) {
    const std::u16string real = u"C:\\Program Files\\Vendor\\app.exe";
    const std::u16string planted = u"C:\\Program.exe";
    struct Case {
        const char* what;
        std::u16string prog;
        std::vector<std::u16string> existing;
        std::u16string application;  // empty: the system reads the line
        std::u16string commandLine;
    };
    // A line that is quoted or has no blanks goes to the system unchanged, with no explicit
    // application, and so does one without an absolute path. Otherwise the program's full name is
    // passed separately and quoted in the line. For "C:\Tools\tool  -a b" with tool.exe present,
    // the application is "C:\Tools\tool.exe", and both blanks before "-a" are kept.
    const Case cases[] = {
        {"quoted", u"\"" + real + u"\" /x", {real, planted}, u"", u"\"" + real + u"\" /x"},
        {"unquoted without blanks",
         u"C:\\Tools\\app.exe",
         {u"C:\\Tools\\app.exe"},
         u"",
         u"C:\\Tools\\app.exe"},
        {"unquoted with blanks", real + u" /x", {real}, real, u"\"" + real + u"\" /x"},
        {"a planted shorter prefix", real + u" /x", {real, planted}, real, u"\"" + real + u"\" /x"},
        {"a name without extension",
         u"C:\\Tools\\tool  -a b",
         {u"C:\\Tools\\tool.exe"},
         u"C:\\Tools\\tool.exe",
         u"\"C:\\Tools\\tool.exe\"  -a b"},
        {"the whole line names the program", real, {real, planted}, real, u"\"" + real + u"\""},
        // A missing program is started by its own name, which fails as "file not found": never
        // a shorter run of words, never the system's search.
        {"nothing exists", real + u" /x", {}, real, u"\"" + real + u"\" /x"},
        {"the program gone, a shorter prefix planted",
         real + u" /x",
         {planted},
         real,
         u"\"" + real + u"\" /x"},
        {"a folder cut at its blank, without extension",
         u"C:\\Program Files\\Vendor\\app /x",
         {planted},
         u"C:\\Program Files\\Vendor\\app.exe",
         u"\"C:\\Program Files\\Vendor\\app.exe\" /x"},
        {"a folder with two blanks, without extension",
         u"C:\\Program Files (x86)\\Tools\\viewer /tray",
         {planted},
         u"C:\\Program Files (x86)\\Tools\\viewer.exe",
         u"\"C:\\Program Files (x86)\\Tools\\viewer.exe\" /tray"},
        {"no absolute path", u"app.exe /x", {u"C:\\app.exe"}, u"", u"app.exe /x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new file system for each row, or a program planted for an earlier one would still be
        // found.
        files = FakeFileSearch();
        for (const std::u16string& path : c.existing) {
            files.AddFile(path);
        }
        processes.started.clear();
        processes.applications.clear();
        CVazezozeDataItem candidate = FileCandidate(u"data.abc");
        candidate.prog = c.prog;
        Launch(candidate);
        EXPECT_EQ(processes.applications, std::vector<std::u16string>{c.application});
        EXPECT_EQ(processes.started, std::vector<std::u16string>{c.commandLine});
        // No window comes: the launch gives up after its looks, and the next case's is not
        // queued behind it.
        TickWhileSet();
        ASSERT_FALSE(launcher.IsWaiting());
    }
}

TEST_F(LauncherTest, AStartedTargetWhoseWindowNeverAppearsGetsNothing) {
    // The window would appear at the 31st wait, one after the last look.
    processes.onStart = [&](std::uint32_t processId) { windows.Add(u"PicView32", processId, 31); };
    Launch(FileCandidate(u"data.abc"));
    EXPECT_EQ(TickWhileSet(), 30);
    EXPECT_FALSE(launcher.IsWaiting());
    // One search when the launch was asked for, to see whether the target was already running, and
    // one for each of the thirty ticks.
    EXPECT_EQ(windows.finds, 31);
    EXPECT_TRUE(windows.posted.empty());
    EXPECT_TRUE(atoms.table.empty());
    EXPECT_TRUE(boxes.shown.empty()) << "a slow program is not reported";
}

TEST_F(LauncherTest, EachStartFailureShowsItsText) {
    struct Case {
        Status error;
        std::u16string text;
    };
    const std::u16string prog = u"C:\\Tools\\picview.exe /tray";
    // Several codes share a text: three mean a bad program file and three a lack of memory. The
    // last two have no wording of their own and get the general failure text.
    const Case cases[] = {
        {kFileNotFound, u"No file: " + prog},
        {kPathNotFound, u"No folder: " + prog},
        {kBadFormat, u"Bad format: " + prog},
        {kBadExeFormat, u"Bad format: " + prog},
        {kExeMachineMismatch, u"Bad format: " + prog},
        {kNotEnoughMemory, u"No memory."},
        {kOutOfMemory, u"No memory."},
        {kNoSystemResources, u"No memory."},
        {kAccessDenied, u"Start failed: " + prog},
        {kInvalidParameter, u"Start failed: " + prog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        boxes.shown.clear();
        // The fake answers each start with this status. Every failed launch has to end at once,
        // since the next row's launch would otherwise be queued and show no box.
        processes.result = c.error;
        Launch(FileCandidate(u"data.abc"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(boxes.shown[0].caption, product::kTitle);
        EXPECT_EQ(boxes.shown[0].style, mbstyle::kOk);
        EXPECT_TRUE(timers.armed.empty()) << "no look for a program that did not start";
    }
    EXPECT_TRUE(windows.posted.empty());
    EXPECT_TRUE(atoms.table.empty());
}

// Every start completes: one whose work throws (no memory, or anything else) ends its launch
// with the start-failure box, as a start the system refused does, and the next launch runs.
TEST_F(LauncherTest, AStartThatThrowsShowsTheFailureAndTheQueueMovesOn) {
    struct Case {
        std::function<void()> failure;
        std::u16string text;
    };
    const std::u16string prog = u"C:\\Tools\\picview.exe /tray";
    // The third case throws an int, which no handler for std::exception would catch, so the
    // launcher needs one that takes anything.
    const Case cases[] = {
        {[] { throw std::bad_alloc(); }, u"No memory."},
        {[] { throw std::runtime_error("the share went away"); }, u"Start failed: " + prog},
        {[] { throw 517; }, u"Start failed: " + prog},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        windows = FakeTargetWindows();
        // The second launch finds this window already there and needs no start, so its command can
        // arrive only if the failed launch has left the queue.
        windows.Add(u"UsbTool", 999);
        bool thrown = false;
        processes.onStart = [&](std::uint32_t) {
            // Only the first start of a row fails. The flag lets the later start of the same
            // program succeed, which shows that the failure is not held against it.
            if (!thrown) {
                thrown = true;
                c.failure();
            }
        };
        Launch(FileCandidate(u"a.abc"));
        CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
        device.key = u"UsbTool";
        Launch(device);
        EXPECT_FALSE(launcher.IsWaiting()) << "the launcher is not left starting";
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]"});
        // A later launch of the same application starts it again.
        Launch(FileCandidate(u"b.abc"));
        // This time the program has started and its window is still awaited, so the launcher is
        // waiting; the release below makes it idle for the next row.
        EXPECT_TRUE(launcher.IsWaiting());
        launcher.ReleaseAll();
    }
}

// The wait ends by the clock, 30 seconds after the start: timer messages that somebody else
// posts only add looks, and a wait whose ticks came late still ends on time.
TEST_F(LauncherTest, TheWaitEndsThirtySecondsAfterTheStartWhateverTheTicks) {
    // The test never calls windows.Wait, so this window stays out of sight and only the clock can
    // end the wait.
    processes.onStart = [&](std::uint32_t processId) { windows.Add(u"PicView32", processId, 40); };
    Launch(FileCandidate(u"data.abc"));
    ASSERT_TRUE(launcher.WaitDeadline().has_value());
    for (int forged = 0; forged < 30; ++forged) {
        EXPECT_TRUE(launcher.OnTimer(launch::kLookTimerId));
    }
    EXPECT_TRUE(launcher.IsWaiting()) << "thirty ticks in no time are no thirty seconds";
    // At 29 seconds the launch still waits; one second later, at exactly thirty, the next tick
    // ends it.
    clock.Advance(29);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_TRUE(launcher.IsWaiting());
    clock.Advance(1);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_FALSE(launcher.WaitDeadline().has_value());
    EXPECT_TRUE(timers.armed.empty());

    // A wall clock put back an hour does not stretch the wait.
    Launch(FileCandidate(u"data.abc"));
    // Measured by the wall clock, the wait would now need 3630 more seconds. It ends after thirty
    // because the deadline counts elapsed time.
    clock.Advance(-3600);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_TRUE(launcher.IsWaiting());
    clock.Advance(30);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_FALSE(launcher.IsWaiting());
}

TEST_F(LauncherTest, ACommandOf255CharactersIsHandedOverAndOneOf256IsNot) {
    const WindowHandle main = Running();
    // "[open(\"" + "E:\" + name + "\")]" is 13 characters around the name.
    const std::u16string name255(255 - 13, u'n');
    Launch(FileCandidate(name255));
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands()[0].size(), 255u);

    // Cleared so that the first log entry below belongs to the second launch.
    windows.log.clear();
    Launch(FileCandidate(name255 + u"n"));
    EXPECT_EQ(windows.posted.size(), 1u) << "nothing more posted";
    EXPECT_EQ(atoms.table.size(), 1u);
    EXPECT_EQ(windows.log.front(), "foreground " + std::to_string(main))
        << "the application is still brought up";
}

TEST_F(LauncherTest, TheAcknowledgementDeletesOnlyTheAgentsOwnAtomsAndEachOnce) {
    Running();
    Launch(FileCandidate(u"data.abc"));
    const Atom ours = PostedAtom(0);
    // Added directly to the table, not through the launcher, so it is missing from the launcher's
    // own list although it is a valid atom.
    const Atom foreign = atoms.Add(u"another program's atom");

    EXPECT_FALSE(launcher.OnTargetAck(0));
    EXPECT_FALSE(launcher.OnTargetAck(foreign));
    EXPECT_EQ(atoms.Name(foreign), u"another program's atom") << "not the agent's to delete";

    // Only the low 16 bits name the atom.
    EXPECT_TRUE(launcher.OnTargetAck(static_cast<std::intptr_t>(0x70000 | ours)));
    EXPECT_EQ(atoms.Name(ours), u"");
    EXPECT_TRUE(launcher.OutstandingAtoms().empty());
    // The first acknowledgement removed the atom from the launcher's list. That matters because
    // the system may give a freed atom number to another program.
    EXPECT_FALSE(launcher.OnTargetAck(ours)) << "a late second acknowledgement deletes nothing";
    EXPECT_EQ(atoms.table.size(), 1u);
}

TEST_F(LauncherTest, TwoLaunchesBeforeAnAcknowledgementKeepBothCommandsReadable) {
    Running();
    windows.Add(u"UsbTool", 999);
    Launch(FileCandidate(u"data.abc"));
    // This candidate keeps the viewer's key, and the next one names the tool's, so the same text
    // goes to two different targets.
    Launch(DeviceCandidate(u"\\\\?\\USB#1", u"Cam"), u"E:\\");
    CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
    device.key = u"UsbTool";
    Launch(device);

    ASSERT_EQ(windows.posted.size(), 3u);
    EXPECT_EQ(Commands(), (std::vector<std::u16string>{
                              u"[open(\"E:\\data.abc\")]",
                              u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]",
                              u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]",
                          }));
    // The same text twice is one atom with two references: each acknowledgement releases one.
    EXPECT_EQ(PostedAtom(1), PostedAtom(2));
    EXPECT_TRUE(launcher.OnTargetAck(PostedAtom(0)));
    EXPECT_TRUE(launcher.OnTargetAck(PostedAtom(1)));
    // Two references were taken and one has been given back, so the last target can still read its
    // command.
    EXPECT_EQ(atoms.Name(PostedAtom(2)), u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]");
    EXPECT_TRUE(launcher.OnTargetAck(PostedAtom(2)));
    EXPECT_TRUE(atoms.table.empty());
}

TEST_F(LauncherTest, AnAtomOlderThanThirtySecondsGoesAtTheNextLaunch) {
    Running();
    Launch(FileCandidate(u"a.abc"));
    const Atom first = PostedAtom(0);
    // At the second launch the first atom is exactly thirty seconds old and stays. One more second
    // makes it 31, while the second atom is then only one second old.
    clock.Advance(30);
    Launch(FileCandidate(u"b.abc"));
    EXPECT_EQ(launcher.OutstandingAtoms(), (std::vector<Atom>{first, PostedAtom(1)}))
        << "thirty seconds old is not older than that";
    const Atom second = PostedAtom(1);
    clock.Advance(1);
    processes.result = kFileNotFound;
    // Without a window the next launch has to start the program, and that start fails, so nothing
    // new is handed over. The old atom must go nevertheless.
    windows = FakeTargetWindows();  // the target has gone, and its start fails
    Launch(FileCandidate(u"c.abc"));
    EXPECT_EQ(launcher.OutstandingAtoms(), (std::vector<Atom>{second}))
        << "the first aged out, also at a launch that hands nothing over";
    EXPECT_EQ(atoms.Name(first), u"");
    EXPECT_EQ(atoms.table.size(), 1u);
}

TEST_F(LauncherTest, AClockPutBackDoesNotKeepAtomsForLong) {
    Running();
    Launch(FileCandidate(u"a.abc"));
    clock.Advance(-3600);  // the end of daylight saving time
    Launch(FileCandidate(u"b.abc"));
    EXPECT_EQ(launcher.OutstandingAtoms().size(), 2u) << "nothing deleted before it could be read";
    // By elapsed time both earlier atoms are now 31 seconds old and are deleted. By the wall clock
    // the first would still seem to lie almost an hour in the future and would be kept.
    clock.Advance(31);
    Launch(FileCandidate(u"c.abc"));
    EXPECT_EQ(launcher.OutstandingAtoms(), (std::vector<Atom>{PostedAtom(2)}));
    EXPECT_EQ(atoms.table.size(), 1u);
}

TEST_F(LauncherTest, AtMostAHandfulOfAtomsIsKept) {
    Running();
    // Six commands, "a" to "f", with room for four: the oldest two are deleted to make room, and
    // the atoms of "c" to "f" remain.
    for (char16_t c = u'a'; c < u'a' + 6; ++c) {
        Launch(FileCandidate(std::u16string(1, c) + u".abc"));
    }
    ASSERT_EQ(windows.posted.size(), 6u);
    EXPECT_EQ(launcher.OutstandingAtoms(),
              (std::vector<Atom>{PostedAtom(2), PostedAtom(3), PostedAtom(4), PostedAtom(5)}));
    EXPECT_EQ(atoms.table.size(), launch::kMaxOutstandingAtoms);
}

TEST_F(LauncherTest, TheWindowsEndDeletesEveryOutstandingAtom) {
    Running();
    const Atom foreign = atoms.Add(u"another program's atom");
    {
        // A second launcher on the same fakes, in a scope of its own, so that the effect of its
        // destructor can be seen while the atom table still exists.
        CLauncher scoped{LauncherPorts{windows, worker, Borrowed(processes), atoms, timers, clock,
                                       boxes, texts, Borrowed(files)}};
        scoped.LaunchCandidate(FileCandidate(u"a.abc"), u"E:\\", kAgentWindow);
        scoped.LaunchCandidate(FileCandidate(u"b.abc"), u"E:\\", kAgentWindow);
        scoped.ReleaseAll();
        EXPECT_EQ(atoms.table.size(), 1u);
        // ReleaseAll leaves the launcher usable for a target that is running, so there is an atom
        // again when the scope ends.
        scoped.LaunchCandidate(FileCandidate(u"c.abc"), u"E:\\", kAgentWindow);
    }
    EXPECT_EQ(atoms.table.size(), 1u) << "the destructor released the last one";
    EXPECT_EQ(atoms.Name(foreign), u"another program's atom");
}

TEST_F(LauncherTest, ACommandThatCannotBePostedIsDeletedAtOnce) {
    Running();
    // A target that never received the message will never acknowledge it, so nothing else would
    // prompt the deletion of the atom soon.
    windows.refusePost = true;
    Launch(FileCandidate(u"a.abc"));
    EXPECT_TRUE(atoms.table.empty());
    EXPECT_TRUE(launcher.OutstandingAtoms().empty());
}

}  // namespace

namespace {

TEST_F(LauncherTest, LaunchesAskedForWhileOneWaitsRunInTheirOrderOnceItEnds) {
    windows.Add(u"UsbTool", 999);
    processes.onStart = [&](std::uint32_t processId) {
        // The window comes at the second wait, which leaves the first launch open while the other
        // two are asked for.
        windows.Add(u"PicView32", processId, windows.waits + 2);
    };
    Launch(FileCandidate(u"a.abc"));
    // The same application again, before its window came, and then another one.
    Launch(FileCandidate(u"b.abc"));
    CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
    device.key = u"UsbTool";
    Launch(device);
    EXPECT_TRUE(launcher.IsWaiting());
    EXPECT_EQ(launcher.QueuedLaunches(), 2u);
    EXPECT_TRUE(windows.posted.empty()) << "not even the running tool jumps the queue";

    // Both queued launches run within the tick that completes the first, so no further tick is
    // needed for them.
    EXPECT_EQ(TickWhileSet(), 2);
    EXPECT_EQ(Commands(),
              (std::vector<std::u16string>{u"[open(\"E:\\a.abc\")]", u"[open(\"E:\\b.abc\")]",
                                           u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]"}));
    EXPECT_EQ(processes.started.size(), 1u) << "the second finds the window the first started";
    EXPECT_EQ(launcher.QueuedLaunches(), 0u);
}

TEST_F(LauncherTest, TheWindowsEndWhileALaunchWaitsHandsNothingOver) {
    processes.onStart = [&](std::uint32_t processId) { windows.Add(u"PicView32", processId, 5); };
    Launch(FileCandidate(u"a.abc"));
    Launch(FileCandidate(u"b.abc"));
    // One look takes place before the end, so the release meets a launch that is already under way
    // and not merely queued.
    windows.Wait();
    launcher.OnTimer(launch::kLookTimerId);

    launcher.ReleaseAll();
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_EQ(launcher.QueuedLaunches(), 0u);
    EXPECT_TRUE(timers.armed.empty());
    // A tick the system had queued before the end finds nothing to look for.
    for (int i = 0; i < 10; ++i) {
        windows.Wait();
        // The timer's id is still the launcher's, so the message counts as handled although there
        // is nothing left to do.
        EXPECT_TRUE(launcher.OnTimer(launch::kLookTimerId));
    }
    EXPECT_TRUE(windows.posted.empty());
    EXPECT_TRUE(atoms.table.empty());
    EXPECT_EQ(processes.started.size(), 1u);
}

TEST_F(LauncherTest, WithoutALookTimerTheLaunchEndsAndTheNextRuns) {
    // Without the timer no look would ever come, so the launch has to end at once; if it went on
    // waiting, the queue behind it would stand still.
    timers.refuseSet = true;
    windows.Add(u"UsbTool", 999);
    Launch(FileCandidate(u"a.abc"));
    CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
    device.key = u"UsbTool";
    Launch(device);
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]"});
}

TEST_F(LauncherTest, OtherTimersAreNotTheLaunchers) {
    // The answer false tells the caller that the timer belongs to somebody else and the message
    // still needs handling.
    EXPECT_FALSE(launcher.OnTimer(99));
    EXPECT_FALSE(launcher.OnTimer(97));
    EXPECT_TRUE(timers.log.empty());
}

}  // namespace

namespace {

TEST_F(LauncherTest, AProgramIsStartedOnTheWorkerAndLooksBeginOnceTheStartIsBack) {
    worker.onDemand = true;
    processes.onStart = [&](std::uint32_t processId) { windows.Add(u"PicView32", processId, 1); };
    Launch(FileCandidate(u"a.abc"));
    EXPECT_TRUE(processes.started.empty()) << "not on the window's thread";
    EXPECT_TRUE(launcher.IsWaiting());
    EXPECT_EQ(timers.armed.count(launch::kLookTimerId), 1u) << "the deadline is watched already";
    // The tick is accepted as the launcher's own, but there is no search: the one counted below
    // was made when the launch was asked for.
    EXPECT_TRUE(launcher.OnTimer(launch::kLookTimerId));
    EXPECT_EQ(windows.finds, 1) << "no look before the start is back";

    ASSERT_TRUE(worker.RunNext());
    EXPECT_EQ(processes.started.size(), 1u);
    // The check above moved no windows, so the window, due at the first wait, is found by the
    // first tick after the start has returned.
    EXPECT_EQ(TickWhileSet(), 1);
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[open(\"E:\\a.abc\")]"});
}

TEST_F(LauncherTest, AStartThatComesBackAfterTheWindowsEndChangesNothing) {
    worker.onDemand = true;
    Launch(FileCandidate(u"a.abc"));
    // The start is still waiting on the worker here. When it runs afterwards, its result must
    // neither set the timer again nor show a box.
    launcher.ReleaseAll();
    worker.RunAll();
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_TRUE(timers.armed.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace

namespace {

// The deadline runs from the moment the start is asked for: a start that hangs on the worker (a
// share that stops answering) ends its launch thirty seconds later, the queue moves on, and the
// start that comes back late hands nothing over.
TEST_F(LauncherTest, AStartThatHangsEndsItsLaunchThirtySecondsAfterItWasAskedFor) {
    worker.onDemand = true;
    // This window is visible as soon as the start runs, so a launch that had not been given up
    // would find its target at the next look.
    processes.onStart = [&](std::uint32_t processId) { windows.Add(u"PicView32", processId); };
    windows.Add(u"UsbTool", 999);
    Launch(FileCandidate(u"a.abc"));
    CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
    device.key = u"UsbTool";
    Launch(device);
    ASSERT_TRUE(launcher.WaitDeadline().has_value());
    // The limit is in elapsed milliseconds and is set before the worker has touched the start, so
    // time spent hanging counts towards it.
    EXPECT_EQ(*launcher.WaitDeadline(), clock.ElapsedMilliseconds() + 30'000);
    clock.Advance(29);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_TRUE(launcher.IsStarting());
    clock.Advance(1);
    launcher.OnTimer(launch::kLookTimerId);
    EXPECT_FALSE(launcher.IsStarting());
    // The second launch needs no start, so its command goes out as soon as the first has given up.
    EXPECT_EQ(Commands(), std::vector<std::u16string>{u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]"});

    worker.RunAll();  // the start comes back at last, its program's window with it
    // Giving up does not withdraw the start from the worker: the process is still created, only
    // its command is not sent. At the agent's end the next test expects no process.
    EXPECT_EQ(processes.started.size(), 1u);
    EXPECT_EQ(windows.posted.size(), 1u) << "nothing for the launch that gave up";
    EXPECT_FALSE(launcher.IsWaiting());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(timers.armed.empty());
}

// A start under way on the worker when the agent ends is called off before it creates the
// process; one given after the stop never runs.
TEST_F(LauncherTest, AStartUnderWayAtTheAgentsEndCreatesNoProcess) {
    worker.onDemand = true;
    Launch(FileCandidate(u"a.abc"));
    // The work is taken off the worker's queue before the release, so emptying the queue alone
    // would not be enough to call the start off.
    ASSERT_TRUE(worker.Take());
    launcher.ReleaseAll();
    EXPECT_TRUE(worker.Stop(1000));
    EXPECT_TRUE(processes.started.empty());
    Launch(FileCandidate(u"b.abc"));
    // If the start had been accepted after the stop, this would carry it out; the empty list below
    // shows that it was not, and no box reports it either.
    worker.RunAll();
    EXPECT_TRUE(processes.started.empty());
    EXPECT_TRUE(boxes.shown.empty());
}

// A held medium's command waits, with the launches behind it, until the medium is released (it is
// there) or called off (it is gone). Devices and other media are not held.
TEST_F(LauncherTest, AHeldMediumsCommandWaitsForItsReleaseOrItsCallOff) {
    const std::u16string openE = u"[open(\"E:\\a.abc\")]";
    const std::u16string connect = u"[usbconnect(\"Cam\t\\\\?\\USB#1\")]";
    enum class Then { kRelease, kCallOff, kReleaseOnceOfTwo };
    struct Case {
        const char* what;
        std::u16string held;
        Then then;
        // What has been posted while the medium is still held, and below it what has been posted
        // in total once the row's action is done.
        std::vector<std::u16string> beforeThen;
        std::vector<std::u16string> after;
    };
    // Holds are counted: held twice and released once, the medium stays held and even the device
    // behind it gets nothing. A hold on F: does not concern a file on E:, so in the last row both
    // commands go out at once.
    const Case cases[] = {
        {"released", u"E:\\", Then::kRelease, {}, {openE, connect}},
        {"called off", u"E:\\", Then::kCallOff, {}, {connect}},
        {"held twice, released once", u"E:\\", Then::kReleaseOnceOfTwo, {}, {}},
        {"another medium held", u"F:\\", Then::kRelease, {openE, connect}, {openE, connect}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row that holds twice leaves one hold and two launches behind. The release must clear
        // the hold too, or the following row, which uses the same medium, would post nothing.
        launcher.ReleaseAll();
        windows = FakeTargetWindows();
        Running();
        windows.Add(u"UsbTool", 999);
        launcher.HoldMedium(c.held);
        if (c.then == Then::kReleaseOnceOfTwo) {
            launcher.HoldMedium(c.held);
        }
        Launch(FileCandidate(u"a.abc"));
        CVazezozeDataItem device = DeviceCandidate(u"\\\\?\\USB#1", u"Cam");
        device.key = u"UsbTool";
        Launch(device);
        EXPECT_EQ(Commands(), c.beforeThen);
        // A held launch has no deadline: the thirty seconds belong to a program that was started,
        // and here both targets are already running.
        EXPECT_EQ(launcher.WaitDeadline().has_value(), false);
        if (c.then == Then::kCallOff) {
            launcher.CallOffMedium(c.held);
        }
        // The release runs in every row. After a call-off the medium's own command is gone, so
        // only the device's is left to be sent.
        launcher.ReleaseMedium(c.held);
        EXPECT_EQ(Commands(), c.after);
    }
}

}  // namespace
