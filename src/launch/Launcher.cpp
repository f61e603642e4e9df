#include "launch/Launcher.h"

#include <algorithm>

#include "combib/kvcom/KVNUM_T.h"
#include "lang/Product.h"
#include "launch/ProgramPath.h"
#include "platform/ascii.h"
#include "platform/scoped_flag.h"

namespace launch {

namespace {

// The framing of the two commands around their arguments.
constexpr std::u16string_view kOpenPrefix = u"[open(\"";
constexpr std::u16string_view kUsbPrefix = u"[usbconnect(\"";
constexpr std::u16string_view kSuffix = u"\")]";

// A control character: C0, DEL, C1, and the line and paragraph separators, each of which a
// target's parser or its display may take as the end of a line.
bool IsControl(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

bool CanCarry(std::u16string_view path) {
    for (const char16_t c : path) {
        if (c == u'"' || IsControl(c)) {
            return false;
        }
    }
    return path.find(u")]") == std::u16string_view::npos;
}

std::u16string CommandText(std::u16string_view text, std::size_t limit) {
    std::u16string cleaned;
    cleaned.reserve(std::min(text.size(), limit));
    for (const char16_t c : text) {
        if (cleaned.size() == limit) {
            break;
        }
        char16_t kept = c;
        if (IsControl(c)) {
            kept = u' ';
        } else if (c == u'"') {
            kept = u'\'';
        } else if (c == u'[') {
            kept = u'(';
        } else if (c == u']') {
            kept = u')';
        }
        cleaned.push_back(kept);
    }
    // A cut between the two halves of a character would leave half of it.
    if (cleaned.size() < text.size() && !cleaned.empty() && cleaned.back() >= 0xD800 &&
        cleaned.back() <= 0xDBFF) {
        cleaned.pop_back();
    }
    return cleaned;
}

std::u16string BuildCommand(const CVazezozeDataItem& candidate, std::u16string_view mediaRoot) {
    if (candidate.devs.size() == 1) {
        const std::u16string& path = candidate.devs.front();
        const std::size_t framing = kUsbPrefix.size() + 1 + path.size() + kSuffix.size();
        if (!CanCarry(path) || framing > kLongestCommand) {
            return {};
        }
        // The device's text is the device's own: it is made harmless and cut to the room left.
        const std::u16string text = CommandText(candidate.deviceText, kLongestCommand - framing);
        return std::u16string(kUsbPrefix) + text + u"\t" + path + std::u16string(kSuffix);
    }
    if (candidate.devs.empty() && candidate.files.size() == 1) {
        const std::u16string path = std::u16string(mediaRoot) + candidate.files.front();
        // A path is not changed: changed, it would name another file or none.
        if (!CanCarry(path)) {
            return {};
        }
        return std::u16string(kOpenPrefix) + path + std::u16string(kSuffix);
    }
    return {};
}

std::uint32_t StartFailureText(platform::Status error) {
    switch (error) {
        case platform::kFileNotFound:
            return kTextNoFile;
        case platform::kPathNotFound:
            return kTextNoPath;
        case platform::kBadFormat:
        case platform::kBadExeFormat:
        case platform::kExeMachineMismatch:
            return kTextBadFormat;
        case platform::kNotEnoughMemory:
        case platform::kOutOfMemory:
        case platform::kNoSystemResources:
            return kTextNoMemory;
        default:
            return kTextStartFailed;
    }
}

}  // namespace launch

CLauncher::CLauncher(LauncherPorts ports) : ports_(ports) {}

CLauncher::~CLauncher() {
    ReleaseAll();
}

void CLauncher::LaunchCandidate(const CVazezozeDataItem& candidate, std::u16string_view mediaRoot,
                                std::uintptr_t agentWindow) {
    queue_.push_back(Request{candidate, std::u16string(mediaRoot), agentWindow});
    RunQueued();
}

void CLauncher::RunQueued() {
    if (running_) {
        return;
    }
    const platform::ScopedFlag scoped(running_);
    while (!waiting_ && !queue_.empty()) {
        Request next = std::move(queue_.front());
        queue_.pop_front();
        Begin(std::move(next));
    }
}

bool CLauncher::Begin(Request request) {
    const platform::WindowHandle window = ports_.windows.FindByClass(request.candidate.key);
    if (window != platform::kNoWindow) {
        Activate(window);
        if (IsHeld(request)) {
            // The command waits until it is known whether the medium is still there.
            waiting_ = Waiting{std::move(request)};
            waiting_->starting = false;
            waiting_->parked = window;
            return true;
        }
        Finish(request, window);
        return false;
    }
    // The start shares its result and the port with the worker; the request stays here. The
    // deadline runs from now: a start that hangs on a slow share ends its launch as one whose
    // window never came, and the look timer's ticks watch for that meanwhile.
    auto started = std::make_shared<Started>();
    const std::u16string prog = request.candidate.prog;
    const std::uint64_t start = ++nextStart_;
    waiting_ = Waiting{std::move(request)};
    waiting_->start = start;
    waiting_->deadline = ports_.clock.ElapsedMilliseconds() + launch::kWindowWaitMilliseconds;
    waiting_->timed =
        ports_.timers.Set(launch::kLookTimerId, launch::kLookIntervalMilliseconds) != 0;
    try {
        ports_.worker.Submit(
            [started, prog, processes = ports_.processes,
             files = ports_.files](std::stop_token stop) {
                // Which program an unquoted line names is asked of the file system, which may be
                // a slow share: on the worker too. Once the agent has ended nothing is started.
                if (stop.stop_requested()) {
                    started->status = platform::kOperationAborted;
                    return;
                }
                const launch::ProgramStart start = launch::ProgramStartOf(prog, *files);
                if (stop.stop_requested()) {
                    started->status = platform::kOperationAborted;
                    return;
                }
                started->status =
                    processes->Start(start.application, start.commandLine, &started->processId);
            },
            [this, started, start](const std::exception_ptr& failure) {
                OnStarted(start, *started, failure);
            });
    } catch (...) {
        // Not even queued (no memory): the launch ends here, as a start that failed.
        OnStarted(start, Started{platform::kNotEnoughMemory}, nullptr);
        return false;
    }
    return true;
}

void CLauncher::OnStarted(std::uint64_t start, const Started& started,
                          const std::exception_ptr& failure) {
    if (!waiting_ || !waiting_->starting || waiting_->start != start) {
        return;  // the window's end came first, or the launch gave up on this start
    }
    platform::Status status = started.status;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            status = platform::kNotEnoughMemory;
        } catch (...) {
            status = platform::kGenFailure;
        }
    }
    if (waiting_->calledOff) {
        // Its medium or device went meanwhile: whatever the start did, no command follows.
    } else if (status != platform::kSuccess) {
        ReportStartFailure(status, waiting_->request.candidate.prog);
    } else if (waiting_->timed && ports_.clock.ElapsedMilliseconds() < waiting_->deadline) {
        // The first look comes with the next tick.
        waiting_->starting = false;
        return;
    }
    // Not started, called off, too late, or no timer to wait with: the launch ends as one whose
    // window never came, rather than holding the queue.
    EndWaiting();
}

bool CLauncher::OnTimer(std::uintptr_t id) {
    if (id != launch::kLookTimerId) {
        return false;
    }
    if (!waiting_ || waiting_->parked) {
        ports_.timers.Kill(launch::kLookTimerId);  // a tick that was queued before the end
        return true;
    }
    const bool late = ports_.clock.ElapsedMilliseconds() >= waiting_->deadline;
    if (waiting_->starting) {
        // No look before the start is back; only the deadline counts meanwhile.
        if (late) {
            EndWaiting();
        }
        return true;
    }
    const platform::WindowHandle window =
        ports_.windows.FindByClass(waiting_->request.candidate.key);
    if (window == platform::kNoWindow && !late) {
        return true;
    }
    ports_.timers.Kill(launch::kLookTimerId);
    if (window != platform::kNoWindow && IsHeld(waiting_->request)) {
        waiting_->parked = window;  // handed over once the medium is known to be there
        return true;
    }
    const Request request = std::move(waiting_->request);
    waiting_.reset();
    Finish(request, window);
    RunQueued();
    return true;
}

bool CLauncher::IsHeld(const Request& request) const {
    return request.candidate.devs.empty() &&
           std::find(held_.begin(), held_.end(), request.mediaRoot) != held_.end();
}

void CLauncher::HoldMedium(std::u16string_view root) {
    held_.emplace_back(root);
}

void CLauncher::ReleaseMedium(std::u16string_view root) {
    const auto it = std::find(held_.begin(), held_.end(), root);
    if (it == held_.end()) {
        return;
    }
    held_.erase(it);
    if (!waiting_ || !waiting_->parked || IsHeld(waiting_->request)) {
        return;
    }
    const platform::WindowHandle target = *waiting_->parked;
    const Request request = std::move(waiting_->request);
    waiting_.reset();
    Finish(request, target);
    RunQueued();
}

std::optional<std::uint64_t> CLauncher::WaitDeadline() const {
    if (!waiting_ || waiting_->parked) {
        return std::nullopt;
    }
    return waiting_->deadline;
}

void CLauncher::EndWaiting() {
    if (!waiting_) {
        return;
    }
    if (!waiting_->parked) {
        ports_.timers.Kill(launch::kLookTimerId);
    }
    const Request request = std::move(waiting_->request);
    waiting_.reset();
    Finish(request, platform::kNoWindow);
    RunQueued();
}

template <typename Gone>
void CLauncher::CallOff(Gone gone) {
    std::erase_if(queue_, [&](const Request& request) { return gone(request); });
    if (!waiting_ || !gone(waiting_->request)) {
        return;
    }
    if (waiting_->starting) {
        // The start is under way on the worker; the launch ends when it comes back (or at its
        // deadline).
        waiting_->calledOff = true;
        return;
    }
    EndWaiting();
}

void CLauncher::CallOffMedium(std::u16string_view root) {
    CallOff([root](const Request& request) {
        return request.candidate.devs.empty() && request.mediaRoot == root;
    });
}

void CLauncher::CallOffDevice(std::u16string_view interfacePath) {
    // Interface paths name the same device whatever their letter case.
    const std::u16string gone = platform::AsciiUpper(interfacePath);
    CallOff([&gone](const Request& request) {
        return request.candidate.devs.size() == 1 &&
               platform::AsciiUpper(request.candidate.devs.front()) == gone;
    });
}

void CLauncher::Finish(const Request& request, platform::WindowHandle target) {
    DropStaleAtoms();
    if (target == platform::kNoWindow) {
        return;
    }
    const std::u16string command = launch::BuildCommand(request.candidate, request.mediaRoot);
    // A longer command does not fit into an atom; the application has been brought up all the
    // same.
    if (command.empty() || command.size() > launch::kLongestCommand) {
        return;
    }
    HandOver(target, command, request.agentWindow);
}

void CLauncher::Activate(platform::WindowHandle window) {
    // A modal dialog of the application must end up in front of its main window.
    const platform::WindowHandle popup = ports_.windows.LastActivePopup(window);
    ports_.windows.SetForeground(window);
    ports_.windows.BringToTop(window);
    if (ports_.windows.IsMinimized(window)) {
        ports_.windows.Restore(window);
    }
    if (popup != platform::kNoWindow && popup != window) {
        ports_.windows.SetForeground(popup);
        ports_.windows.BringToTop(popup);
    }
}

void CLauncher::ReportStartFailure(platform::Status error, std::u16string_view prog) {
    const std::uint32_t id = launch::StartFailureText(error);
    std::u16string text = ports_.texts.LoadText(id);
    if (id != launch::kTextNoMemory) {
        text = kvcom::FormatWithOneString(text, prog);
    }
    ports_.messageBox.Show(text, product::kTitle, platform::mbstyle::kOk);
}

void CLauncher::DropStaleAtoms() {
    const std::int64_t now = ports_.clock.LocalSeconds();
    std::vector<Outstanding> kept;
    for (Outstanding& entry : outstanding_) {
        // A clock put back would keep an atom until it caught up again; its age starts anew.
        entry.handedOver = std::min(entry.handedOver, now);
        if (now - entry.handedOver > launch::kAtomLifetimeSeconds) {
            ports_.atoms.Delete(entry.atom);
        } else {
            kept.push_back(entry);
        }
    }
    // Room for the next command; the oldest goes first.
    std::size_t drop = 0;
    while (kept.size() - drop >= launch::kMaxOutstandingAtoms) {
        ports_.atoms.Delete(kept[drop].atom);
        ++drop;
    }
    kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(drop));
    outstanding_ = std::move(kept);
}

void CLauncher::HandOver(platform::WindowHandle target, std::u16string_view command,
                         std::uintptr_t agentWindow) {
    const platform::Atom atom = ports_.atoms.Add(command);
    if (atom == 0) {
        return;
    }
    // The system may refuse the agent's request to bring a running application to the front;
    // the application may then take the foreground itself when the command arrives.
    const std::uint32_t processId = ports_.windows.ProcessId(target);
    if (processId != 0) {
        ports_.windows.AllowSetForeground(processId);
    }
    if (!ports_.windows.Post(target, launch::kCommandMessage, agentWindow, atom)) {
        // Nobody will read or give back this atom.
        ports_.atoms.Delete(atom);
        return;
    }
    outstanding_.push_back({atom, ports_.clock.LocalSeconds()});
}

bool CLauncher::OnTargetAck(std::intptr_t lParam) {
    const auto atom = static_cast<platform::Atom>(static_cast<std::uintptr_t>(lParam) & 0xFFFF);
    if (atom == 0) {
        return false;
    }
    auto it = std::find_if(outstanding_.begin(), outstanding_.end(),
                           [atom](const Outstanding& entry) { return entry.atom == atom; });
    if (it == outstanding_.end()) {
        return false;
    }
    ports_.atoms.Delete(atom);
    outstanding_.erase(it);
    return true;
}

void CLauncher::ReleaseAll() {
    if (waiting_) {
        ports_.timers.Kill(launch::kLookTimerId);
        waiting_.reset();
    }
    queue_.clear();
    held_.clear();
    for (const Outstanding& entry : outstanding_) {
        ports_.atoms.Delete(entry.atom);
    }
    outstanding_.clear();
}

std::vector<platform::Atom> CLauncher::OutstandingAtoms() const {
    std::vector<platform::Atom> atoms;
    for (const Outstanding& entry : outstanding_) {
        atoms.push_back(entry.atom);
    }
    return atoms;
}
