#pragma once
// Brings a candidate's application to the front, or starts it and waits for its window, and
// hands it its command: the command text in a global atom, posted with message 0x0401 and the
// agent's window in wParam. The application gives the atom back with message 0x0402.
//
// The wait for a started program's window never holds the window thread: the program is started
// on the worker (a program on a slow network share takes its time there), and the launcher looks
// for its window once a second in steps of its own timer; the window answers every message
// meanwhile. The wait ends by the elapsed-time clock, 30 seconds after the launch asked for the
// start: a start that hangs (a share that stops answering) ends its launch at that deadline as
// well, and a timer message that somebody else posts only adds a look. A start on the worker
// that finds the agent ended creates no process. A start that fails in any way (an exception on the
// worker included) ends its launch with the start-failure box, so that the queue always moves on. A
// launch asked for while one waits is queued behind it and runs when that one has ended (handed
// over, or given up after the last look), so that the commands arrive in the order in which they
// were asked for, and a second event for the same application finds the window that the first one
// started. Each launch holds copies of what it needs (the candidate, the medium's root, the agent's
// window): the candidate list may be replaced by a later event while it waits. When the medium or
// device of a launch goes before its command has been handed over, the launch is called off: no
// command names what is no longer there. A medium that may have gone (reported removed inside the
// quiet time after its insertion) is held: a command for it waits, with the launches behind it,
// until the medium is known to be there (released) or gone (called off).
//
// The launcher keeps the atoms it handed over until they are given back, because a target reads
// its command only when it gets to its message queue: an atom deleted at the next launch (a
// device right after a medium, two rows started one after the other) would leave the first
// target reading nothing. Each atom is deleted exactly once: when its target gives it back, when
// it is older than kAtomLifetimeSeconds at a later launch, when more than kMaxOutstandingAtoms
// would be kept, or at the end. An atom that another program names in 0x0402 is not the
// agent's to delete and is left alone.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/VazezozeDataItem.h"
#include "lang/LanguageResources.h"
#include "launch/WindowSteps.h"
#include "platform/atoms.h"
#include "platform/clock.h"
#include "platform/file_search.h"
#include "platform/message_box.h"
#include "platform/process_start.h"
#include "platform/target_windows.h"
#include "platform/text_loader.h"
#include "platform/timer.h"
#include "platform/worker.h"

// What the launcher works through.
struct LauncherPorts {
    platform::ITargetWindows& windows;
    platform::IWorker& worker;                           // where programs are started
    std::shared_ptr<platform::IProcessStart> processes;  // shared with the start on the worker
    platform::IGlobalAtoms& atoms;
    platform::ITimers& timers;  // the look timer of a started program's window
    platform::IClock& clock;    // the age of the atoms handed over
    platform::IMessageBox& messageBox;
    platform::ITextLoader& texts;
    // Which program an unquoted command line names; asked on the worker with the start, so it
    // is shared with it.
    std::shared_ptr<platform::IFileSearch> files;
};

namespace launch {

inline constexpr std::uint32_t kCommandMessage = 0x0401;  // WM_USER + 1, agent to target
inline constexpr std::uint32_t kAckMessage = 0x0402;      // WM_USER + 2, target to agent
inline constexpr std::size_t kLongestCommand = 255;       // the longest atom name

// How long the launcher waits for a started program's window, and how often it looks.
inline constexpr std::uint64_t kWindowWaitMilliseconds = 30'000;
inline constexpr std::uint32_t kLookIntervalMilliseconds = 1000;
// The main window's timer that steps the wait.
inline constexpr std::uintptr_t kLookTimerId = steps::kLookTimer;
inline constexpr std::int64_t kAtomLifetimeSeconds = 30;
inline constexpr std::size_t kMaxOutstandingAtoms = 4;

// Texts of the failed start.
inline constexpr std::uint32_t kTextNoMemory = IDS_START_NO_MEMORY;
inline constexpr std::uint32_t kTextBadFormat = IDS_START_BAD_FORMAT;  // %s: the command line
inline constexpr std::uint32_t kTextNoPath = IDS_START_NO_PATH;        // %s
inline constexpr std::uint32_t kTextNoFile = IDS_START_NO_FILE;        // %s
inline constexpr std::uint32_t kTextStartFailed = IDS_START_FAILED;    // %s: any other failure

// The command for a candidate: "[usbconnect(\"" text TAB path "\")]" for a device candidate
// (exactly one device path), "[open(\"" root + file "\")]" for a file candidate (exactly one file
// name). Empty for anything else, which is then not handed over.
//
// The texts come from outside (a medium's file names, a device's own descriptor), and a command
// carries only what it may: one command, its arguments whole, nothing that a target's parser
// could take for a quote, the end of the command, a next command or a line's end. A path (of a
// file, of a device) that holds a double quote, a control character or ")]" gets no command, as
// any change would make it name something else. The device's text is the device's to choose: its
// control characters (the tab included) become blanks, a double quote an apostrophe, "[" and
// "]" round brackets, and it is cut so that the command fits into kLongestCommand characters.
// A device whose path alone leaves no room gets no command.
std::u16string BuildCommand(const CVazezozeDataItem& candidate, std::u16string_view mediaRoot);

// Whether a path may go into a command as it stands.
bool CanCarry(std::u16string_view path);
// A device's text as a command carries it, at most `limit` characters long (never half of a
// character made of two).
std::u16string CommandText(std::u16string_view text, std::size_t limit);

// The text number for a failed start's error.
std::uint32_t StartFailureText(platform::Status error);

}  // namespace launch

class CLauncher {
public:
    explicit CLauncher(LauncherPorts ports);
    CLauncher(const CLauncher&) = delete;
    CLauncher& operator=(const CLauncher&) = delete;
    // Deletes the atoms still outstanding.
    ~CLauncher();

    // Activates or starts the candidate's application (window class `key`, command line `prog`)
    // and posts it its command; behind the launch that waits for its window, if one does. Never
    // waits itself.
    void LaunchCandidate(const CVazezozeDataItem& candidate, std::u16string_view mediaRoot,
                         std::uintptr_t agentWindow);

    // WM_TIMER: one look for the window of the started program. False when the timer is not the
    // launcher's.
    bool OnTimer(std::uintptr_t id);
    // A started program's window is being waited for.
    bool IsWaiting() const { return waiting_.has_value(); }
    // The start of the launch that waits has not come back from the worker yet.
    bool IsStarting() const { return waiting_ && waiting_->starting; }
    // The launch that waits has found its target and holds its command for a held medium.
    bool IsHolding() const { return waiting_ && waiting_->parked.has_value(); }
    // When the wait for the start and the started program's window ends (elapsed-time clock);
    // none while nothing waits, or while a command is held.
    std::optional<std::uint64_t> WaitDeadline() const;
    // Launches queued behind the one that waits.
    std::size_t QueuedLaunches() const { return queue_.size(); }

    // Message 0x0402: true when the atom in the low 16 bits of lParam was one of the agent's
    // outstanding commands (it is deleted then); false for any other atom, which stays.
    bool OnTargetAck(std::intptr_t lParam);

    // The medium at `root` or the device at `interfacePath` has gone: its queued launches are
    // dropped, and a launch of it that waits (for its start or its window) ends without a
    // command. The queue moves on.
    void CallOffMedium(std::u16string_view root);
    void CallOffDevice(std::u16string_view interfacePath);

    // The medium at `root` may have gone: commands for it wait until as many releases as holds
    // have come (it is there) or it is called off (it is gone).
    void HoldMedium(std::u16string_view root);
    void ReleaseMedium(std::u16string_view root);

    // The window's end: the wait ends without a command, the queued launches are dropped, and
    // every outstanding atom is deleted.
    void ReleaseAll();

    // The atoms handed over and not yet deleted, oldest first.
    std::vector<platform::Atom> OutstandingAtoms() const;

private:
    struct Outstanding {
        platform::Atom atom;
        std::int64_t handedOver;  // local seconds
    };
    struct Request {
        CVazezozeDataItem candidate;
        std::u16string mediaRoot;
        std::uintptr_t agentWindow = 0;
    };
    struct Waiting {
        Request request;
        bool starting = true;        // the start on the worker has not come back yet
        bool calledOff = false;      // its medium or device went while it started
        bool timed = false;          // the look timer runs for it
        std::uint64_t start = 0;     // which start it waits for
        std::uint64_t deadline = 0;  // elapsed milliseconds
        // The target found while its medium was held: the command goes to it at the release.
        std::optional<platform::WindowHandle> parked = std::nullopt;
    };
    struct Started {
        platform::Status status = platform::kSuccess;
        std::uint32_t processId = 0;
    };

    // Runs the queued launches in order until one has to wait for its window.
    void RunQueued();
    // Activates or starts; true when it now waits for the start or the started program's window.
    bool Begin(Request request);
    // The start has come back from the worker; `failure` is what its work threw.
    void OnStarted(std::uint64_t start, const Started& started, const std::exception_ptr& failure);
    bool IsHeld(const Request& request) const;
    // Drops the queued launches that `gone` names, and ends the one that waits if it names it.
    template <typename Gone>
    void CallOff(Gone gone);
    // The launch that waits ends without a command, and the queue moves on.
    void EndWaiting();
    // The end of a launch: stale atoms go, and the target (if any) gets the command.
    void Finish(const Request& request, platform::WindowHandle target);
    void Activate(platform::WindowHandle window);
    void ReportStartFailure(platform::Status error, std::u16string_view prog);
    void DropStaleAtoms();
    void HandOver(platform::WindowHandle target, std::u16string_view command,
                  std::uintptr_t agentWindow);

    LauncherPorts ports_;
    std::vector<Outstanding> outstanding_;
    std::optional<Waiting> waiting_;
    std::deque<Request> queue_;
    std::vector<std::u16string> held_;  // roots of the media held, once per hold
    std::uint64_t nextStart_ = 0;
    bool running_ = false;  // RunQueued is under way (a call from inside it only queues)
};
