#include "agent/AgentCore.h"

#include <exception>
#include <utility>

#include "config/Policies.h"
#include "lang/Product.h"

static_assert(IAgentMessages::kShellMediaMessage == CEventIntake::kShellMediaMessage);
static_assert(IAgentMessages::kTargetAckMessage == launch::kAckMessage);

CAgentCore::CAgentCore(AgentCorePorts ports)
    : ports_(std::move(ports)),
      config_(ports_.registry),
      choices_(ports_.registry),
      drives_(ports_.volumes),
      road_(EventRoadPorts{ports_.window, ports_.clock, ports_.worker, ports_.matching,
                           ports_.launcher, ports_.messages, ports_.texts,
                           static_cast<ICandidateDisplay&>(*this), &choices_},
            config_, candidates_, ports_.list, drives_),
      intake_(ports_.notifications, drives_, door_) {}

void CAgentCore::Start() {
    if (exiting_) {
        return;
    }
    intake_.RegisterDeviceInterfaceNotification();
    config_.Load();
    // Records the media present at start; none of them is matched or launched.
    drives_.ScanDrives();
    intake_.RegisterShellMediaNotification();
    pollTimer_ = ports_.timers.Set(kPollTimerId, kPollMilliseconds);
}

bool CAgentCore::OnDeviceChange(std::uint32_t event, const void* record) {
    return intake_.OnDeviceChange(event, record);
}

bool CAgentCore::OnDeviceChange(std::uint32_t event,
                                std::optional<std::span<const std::byte>> record) {
    return intake_.OnDeviceChange(event, record);
}

std::intptr_t CAgentCore::OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam) {
    return intake_.OnShellMediaChange(wParam, lParam);
}

void CAgentCore::OnWorkerDone() {
    // Both lanes announce their results with the same message. A completion that fails on one
    // lane does not hold back the other's: the failure is reported once both have run.
    std::exception_ptr failure;
    try {
        ports_.worker.RunCompleted();
    } catch (...) {
        failure = std::current_exception();
    }
    if (ports_.starts != nullptr) {
        try {
            ports_.starts->RunCompleted();
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool CAgentCore::OnTimer(std::uintptr_t id) {
    if (ports_.launcher.OnTimer(id)) {
        return true;
    }
    if (id != kPollTimerId) {
        return false;
    }
    // A periodic timer: it stays armed between ticks, which costs nothing while nothing is
    // signalled, and is killed once the stop signal is seen.
    if (!exiting_ && ports_.stopSignal.IsStopSignalled()) {
        ports_.timers.Kill(pollTimer_);
        Exit();
    }
    return true;
}

void CAgentCore::OnTargetAck(std::intptr_t lParam) {
    if (ports_.launcher.OnTargetAck(lParam) && !shownByUser_ && !exiting_) {
        ports_.view.Hide();
    }
}

void CAgentCore::OnEndSession(bool ending) {
    if (ending) {
        Exit();
    }
}

void CAgentCore::OnWindowDestroyed() {
    exiting_ = true;
    ports_.view.Quiet();
    End(kWorkerStopMilliseconds);
}

void CAgentCore::LaunchSelected(bool always) {
    if (!exiting_) {
        road_.LaunchSelected(always);
    }
}

void CAgentCore::ShowByUser() {
    if (exiting_) {
        return;
    }
    if (ports_.view.IsShown()) {
        ports_.view.BringToFront();
    } else {
        shownByUser_ = true;
        ports_.view.Show();
    }
}

void CAgentCore::HideByUser() {
    shownByUser_ = false;
    ports_.view.Hide();
}

void CAgentCore::OnPainted() {
    // The system shows the dialog when it creates it; the agent starts hidden in the
    // notification area.
    if (hideOnFirstPaint_) {
        hideOnFirstPaint_ = false;
        ports_.view.Hide();
    }
}

void CAgentCore::OnRowsFilled(bool any) {
    if (exiting_) {
        return;
    }
    if (any) {
        ports_.view.Show();
    } else {
        ports_.view.Hide();
    }
}

bool CAgentCore::MayActByItself(bool device, const std::u16string& subject) {
    const policy::Arrival arrival{device, device ? 0 : ports_.volumes.DriveType(subject)};
    return !policy::HoldsBack(policy::ReadAutoStartPolicies(ports_.registry), arrival);
}

void CAgentCore::OnRowsHeldBack(bool any) {
    if (exiting_) {
        return;
    }
    if (!any) {
        ports_.view.Hide();  // nothing left to bring to the front
        return;
    }
    if (toldOfPolicy_) {
        return;
    }
    toldOfPolicy_ = true;
    // A module without the text says nothing: the rows are there all the same.
    const std::u16string text = ports_.texts.LoadText(kHeldBackText);
    if (!text.empty()) {
        ports_.view.Notify(std::u16string(product::kTitle), text);
    }
}

void CAgentCore::Exit() {
    if (exiting_) {
        return;
    }
    exiting_ = true;
    // An open dialog, box or menu runs a loop of its own and would hold the window's end back
    // until the user closes it; none opens any more from now on.
    ports_.view.Quiet();
    // Nothing of the agent's work goes on: no event is taken, no launch made, nothing written.
    End(kWorkerStopMilliseconds);
    ports_.view.Close();
}

std::vector<std::u16string> CAgentCore::SaveEntries(const CVazezozeDataArray& edited) {
    if (ended_) {
        // Too late to write: every entry stays as the registry holds it.
        std::vector<std::u16string> unsaved;
        for (int i = 0; i < edited.GetCount(); ++i) {
            unsaved.push_back(edited.GetAt(i).name);
        }
        return unsaved;
    }
    std::vector<std::u16string> unsaved = config_.SaveEntries(edited);
    road_.OnConfigurationChanged();
    return unsaved;
}

bool CAgentCore::End(std::uint32_t milliseconds) {
    exiting_ = true;
    if (ended_) {
        return workerEnded_;
    }
    ended_ = true;
    // No command is handed over any more: the wait for a started program ends, the queued
    // launches go, and so do the atoms not given back.
    ports_.launcher.ReleaseAll();
    // A device request under way is called off; whatever still runs after the wait keeps what it
    // shares, and no result of it reaches the window.
    workerEnded_ = ports_.worker.Stop(milliseconds);
    if (ports_.starts != nullptr) {
        // A start still under way past the wait creates no process once it looks at its token;
        // one inside the system's call already is left alone, and no command follows it.
        workerEnded_ = ports_.starts->Stop(milliseconds) && workerEnded_;
    }
    intake_.ReleaseRegistrations();
    return workerEnded_;
}

void CAgentCore::Door::HandleMediaEvent(const std::u16string& root, bool inserted) {
    if (!core_.ended_) {
        core_.road_.HandleMediaEvent(root, inserted);
    }
}

void CAgentCore::Door::HandleDeviceArrival(const std::u16string& interfacePath) {
    if (!core_.ended_) {
        core_.road_.HandleDeviceArrival(interfacePath);
    }
}

void CAgentCore::Door::RemoveDeviceCandidates(const std::u16string& interfacePath) {
    if (!core_.ended_) {
        core_.road_.RemoveDeviceCandidates(interfacePath);
    }
}
