#include "launch/Launcher.h"

#include <algorithm>

#include "combib/kvcom/KVNUM_T.h"
#include "lang/Product.h"
#include "launch/ProgramPath.h"

namespace launch {

std::u16string BuildCommand(const CVazezozeDataItem& candidate, std::u16string_view mediaRoot) {
    if (candidate.devs.size() == 1) {
        return u"[usbconnect(\"" + candidate.deviceText + u"\t" + candidate.devs.front() + u"\")]";
    }
    if (candidate.devs.empty() && candidate.files.size() == 1) {
        return u"[open(\"" + std::u16string(mediaRoot) + candidate.files.front() + u"\")]";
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
    const platform::WindowHandle target = ActivateOrStart(candidate);
    DropStaleAtoms();
    if (target == platform::kNoWindow) {
        return;
    }
    const std::u16string command = launch::BuildCommand(candidate, mediaRoot);
    // A longer command does not fit into an atom; the application has been brought up all the
    // same.
    if (command.empty() || command.size() > launch::kLongestCommand) {
        return;
    }
    HandOver(target, command, agentWindow);
}

platform::WindowHandle CLauncher::ActivateOrStart(const CVazezozeDataItem& candidate) {
    const platform::WindowHandle window = ports_.windows.FindByClass(candidate.key);
    if (window != platform::kNoWindow) {
        Activate(window);
        return window;
    }
    return StartAndWait(candidate);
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

platform::WindowHandle CLauncher::StartAndWait(const CVazezozeDataItem& candidate) {
    std::uint32_t processId = 0;
    const launch::ProgramStart start = launch::ProgramStartOf(candidate.prog, ports_.files);
    const platform::Status status =
        ports_.processes.Start(start.application, start.commandLine, &processId);
    if (status != platform::kSuccess) {
        ReportStartFailure(status, candidate.prog);
        return platform::kNoWindow;
    }
    for (int look = 0; look < launch::kWindowLooks; ++look) {
        ports_.timers.Sleep(launch::kLookIntervalMilliseconds);
        const platform::WindowHandle window = ports_.windows.FindByClass(candidate.key);
        if (window != platform::kNoWindow) {
            return window;
        }
    }
    return platform::kNoWindow;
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
