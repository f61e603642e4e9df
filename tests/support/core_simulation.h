#pragma once
// A deterministic simulation of the agent's threads over the fakes. The window thread (the main
// window, the agent core, the properties dialog) and the worker's two lanes (matches and looks;
// program starts) are driven one step at a time by a schedule: media and devices come and go, a
// medium is reported gone and back at once while it stays in its drive (a flap), a lane runs one
// work or lets one begin and block until it is run or the end asks it to stop, the window takes
// the results back, a second passes, the user opens the properties dialog, switches lines and
// presses OK (with the registry failing from some write on) or Cancel, picks a row of the chooser,
// targets give their commands back, and the user exits while work is under way (the end lets go a
// work that does not end within its wait, as the system's worker does). After every step the
// world's invariants are checked:
//
//   1. After an OK, the registry holds what that OK saved until the next OK.
//   2. Every atom added is deleted exactly once (and by the end, all are).
//   3. Commands reach targets in the order of their events, at most once per event (a row the
//      user picks is an event of its own), and none for a medium or device removed before its
//      hand-over.
//   4. The launcher never waits past its deadline, counted from the start's request.
//   5. After Exit nothing opens, no work is given, no program is started and nothing is written.
//   6. Nothing gets stuck: once the worker is drained and half a minute passes, no launch waits
//      and none is queued.
//   7. A medium still there at its hand-over gets its command: the single claimant of the last
//      accepted insertion of M, when nothing called it off (a removal, an OK, a start that failed
//      or came too late, the end), has had its command once everything settled.
//   8. No candidate comes back that the configuration of the moment switches off: a match that
//      began before an OK never shows or launches what that OK switched off.
//   9. Nothing the agent does throws out of a message: a failure that escapes breaks the run.
//
// A schedule is a line of words ("in:M work:7 done tick props switch:3 ok:2 exit ..."), drawn
// from a seed or written by hand: a failing seed prints its line, which replays as a test.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "config/Configuration.h"
#include "fw_identity.h"
#include "lang/LanguageResources.h"
#include "platform/fake/atoms_fake.h"
#include "platform/fake/change_notify_fake.h"
#include "platform/fake/check_list_fake.h"
#include "platform/fake/clock_fake.h"
#include "platform/fake/combo_box_fake.h"
#include "platform/fake/dialog_fake.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/list_view_fake.h"
#include "platform/fake/menu_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_start_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/target_windows_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/timer_fake.h"
#include "platform/fake/tray_fake.h"
#include "platform/fake/volumes_fake.h"
#include "platform/fake/window_class_fake.h"
#include "platform/fake/window_fake.h"
#include "platform/fake/worker_fake.h"
#include "profile/AppProfile.h"
#include "support/agent_rig.h"
#include "support/borrowed.h"
#include "support/forwarding_registry.h"
#include "support/launcher_entry.h"
#include "support/match_services.h"
#include "support/text.h"
#include "ui/SteckwartDlg.h"
#include "ui/VazezozeProp.h"

namespace sim {

struct Step {
    std::string op;
    unsigned arg = 0;
};

inline std::string Format(const std::vector<Step>& schedule) {
    std::string line;
    for (const Step& step : schedule) {
        if (!line.empty()) {
            line += ' ';
        }
        line += step.op;
        if (step.op == "work" || step.op == "switch" || step.op == "ok" || step.op == "start" ||
            step.op == "take" || step.op == "pick" || step.op == "exit") {
            line += ':';
            line += std::to_string(step.arg);
        }
    }
    return line;
}

inline std::vector<Step> Parse(const std::string& line) {
    std::vector<Step> schedule;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        if (colon == std::string::npos || word.rfind("in:", 0) == 0 || word.rfind("out:", 0) == 0 ||
            word.rfind("flap:", 0) == 0) {
            schedule.push_back({word, 0});
        } else {
            schedule.push_back(
                {word.substr(0, colon), static_cast<unsigned>(std::stoul(word.substr(colon + 1)))});
        }
    }
    return schedule;
}

// The operations a schedule is drawn from, with their weights.
inline std::vector<Step> Draw(std::uint64_t seed, std::size_t length) {
    std::mt19937_64 random(seed);
    struct Weighted {
        const char* op;
        int weight;
    };
    static const Weighted kOps[] = {
        {"in:M", 5},   {"out:M", 4},  {"flap:M", 3}, {"in:N", 3},  {"out:N", 2},  {"flap:N", 1},
        {"in:D", 5},   {"out:D", 4},  {"work", 12},  {"start", 6}, {"take", 3},   {"done", 12},
        {"tick", 8},   {"forged", 2}, {"ack", 2},    {"props", 3}, {"switch", 5}, {"ok", 3},
        {"cancel", 1}, {"pick", 3},   {"exit", 1},
    };
    int total = 0;
    for (const Weighted& op : kOps) {
        total += op.weight;
    }
    std::vector<Step> schedule;
    for (std::size_t i = 0; i < length; ++i) {
        int pick = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        for (const Weighted& op : kOps) {
            if (pick < op.weight) {
                schedule.push_back({op.op, static_cast<unsigned>(random() % 64)});
                break;
            }
            pick -= op.weight;
        }
    }
    return schedule;
}

// The registry as the agent sees it: it remembers what each key handle names, records the values
// written while an OK saves, and can fail every write from the n-th of that save on.
class SimRegistry final : public ForwardingRegistry {
public:
    struct Saved {
        platform::RegHandle root;
        std::u16string path;
        std::u16string name;
        platform::RegValue value;
    };

    explicit SimRegistry(platform::FakeRegistry& store) : ForwardingRegistry(store) {}

    platform::Status OpenKey(platform::RegHandle parent, std::u16string_view subKey,
                             std::uint32_t access, platform::RegHandle* result) override {
        const platform::Status status = ForwardingRegistry::OpenKey(parent, subKey, access, result);
        Remember(status, parent, subKey, result);
        return status;
    }
    platform::Status CreateKey(platform::RegHandle parent, std::u16string_view subKey,
                               std::uint32_t access, platform::RegHandle* result) override {
        const platform::Status status =
            ForwardingRegistry::CreateKey(parent, subKey, access, result);
        Remember(status, parent, subKey, result);
        return status;
    }
    platform::Status CloseKey(platform::RegHandle key) override {
        names_.erase(key);
        return ForwardingRegistry::CloseKey(key);
    }
    platform::Status SetValue(platform::RegHandle key, std::u16string_view name, std::uint32_t type,
                              const std::uint8_t* data, std::uint32_t size) override {
        if (saving) {
            ++writes;
            if (writes == concurrentAt && concurrent) {
                concurrent();  // the worker's thread runs meanwhile
            }
            if (failFrom != 0 && writes >= failFrom) {
                return platform::kAccessDenied;
            }
        }
        const platform::Status status = ForwardingRegistry::SetValue(key, name, type, data, size);
        changes += status == platform::kSuccess ? 1 : 0;
        auto named = names_.find(key);
        if (saving && status == platform::kSuccess && named != names_.end()) {
            saved.push_back(
                {named->second.first, named->second.second, std::u16string(name),
                 platform::RegValue{type, std::vector<std::uint8_t>(data, data + size)}});
        }
        return status;
    }

    bool saving = false;
    unsigned changes = 0;  // values written so far
    unsigned writes = 0;
    unsigned failFrom = 0;      // 0: none fails
    unsigned concurrentAt = 0;  // the write before which `concurrent` runs; 0: none
    std::function<void()> concurrent;
    std::vector<Saved> saved;

private:
    void Remember(platform::Status status, platform::RegHandle parent, std::u16string_view subKey,
                  const platform::RegHandle* result) {
        if (status != platform::kSuccess || result == nullptr) {
            return;
        }
        auto named = names_.find(parent);
        if (named != names_.end()) {
            names_[*result] = {named->second.first,
                               named->second.second + u"\\" + std::u16string(subKey)};
        } else {
            names_[*result] = {parent, std::u16string(subKey)};
        }
    }

    std::map<platform::RegHandle, std::pair<platform::RegHandle, std::u16string>> names_;
};

// The global atoms, counting every addition and deletion of each atom.
class SimAtoms final : public platform::IGlobalAtoms {
public:
    platform::Atom Add(std::u16string_view text) override {
        const platform::Atom atom = table.Add(text);
        if (atom != 0) {
            ++added[atom];
        }
        return atom;
    }
    platform::Atom Delete(platform::Atom atom) override {
        ++deleted[atom];
        return table.Delete(atom);
    }
    std::u16string Name(platform::Atom atom) override { return table.Name(atom); }

    platform::FakeGlobalAtoms table;
    std::map<platform::Atom, int> added;
    std::map<platform::Atom, int> deleted;
};

// Other programs' windows; every command posted to one is read at once and handed to `onCommand`.
class SimTargets final : public platform::ITargetWindows {
public:
    SimTargets(platform::FakeTargetWindows& windows, platform::IGlobalAtoms& atoms)
        : windows_(windows), atoms_(atoms) {}

    platform::WindowHandle FindByClass(std::u16string_view name) override {
        return windows_.FindByClass(name);
    }
    platform::WindowHandle LastActivePopup(platform::WindowHandle w) override {
        return windows_.LastActivePopup(w);
    }
    bool IsMinimized(platform::WindowHandle w) override { return windows_.IsMinimized(w); }
    void Restore(platform::WindowHandle w) override { windows_.Restore(w); }
    bool SetForeground(platform::WindowHandle w) override { return windows_.SetForeground(w); }
    bool BringToTop(platform::WindowHandle w) override { return windows_.BringToTop(w); }
    std::uint32_t ProcessId(platform::WindowHandle w) override { return windows_.ProcessId(w); }
    bool AllowSetForeground(std::uint32_t id) override { return windows_.AllowSetForeground(id); }
    bool Post(platform::WindowHandle w, std::uint32_t message, std::uintptr_t wParam,
              std::intptr_t lParam) override {
        const bool posted = windows_.Post(w, message, wParam, lParam);
        if (posted && onCommand) {
            onCommand(atoms_.Name(static_cast<platform::Atom>(lParam)),
                      static_cast<platform::Atom>(lParam));
        }
        return posted;
    }

    std::function<void(const std::u16string& command, platform::Atom atom)> onCommand;

private:
    platform::FakeTargetWindows& windows_;
    platform::IGlobalAtoms& atoms_;
};

// The properties dialog, opened by the main window and then played step by step (the system's
// dialog runs its own loop, which dispatches the main window's messages meanwhile).
class SimDialogs final : public IModalDialogs {
public:
    SimDialogs(platform::IRegistry& registry, IConfigurationSaver& saver)
        : profile_(registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)), saver_(saver) {}

    bool RunProperties(const CVazezozeData& config) override {
        ++opened;
        if (ended || open) {
            return false;
        }
        open = std::make_unique<Session>(config, *this);
        open->prop.OnInitDialog();
        return false;  // it runs on; the schedule ends it
    }
    void RunAbout() override { ++opened; }
    void EndOpenDialogs() override {
        ended = true;
        if (open) {
            open->prop.OnCancel();
            open.reset();
        }
    }

    struct Autorun final : IAutorunSetting {
        std::uint32_t GetAutorunSetting() override { return 1; }
        bool SetAutorunSetting(int) override { return true; }
    };
    struct Session {
        Session(const CVazezozeData& config, SimDialogs& owner)
            : prop(config, VazezozePropPorts{dialog, entries, files, devices, combo, owner.saver_,
                                             owner.profile_, autorun, texts, messages}) {}
        platform::FakeDialog dialog;
        platform::FakeCheckList entries, files, devices;
        platform::FakeComboBox combo;
        Autorun autorun;
        platform::FakeTextLoader texts;
        platform::FakeMessageBox messages;
        CVazezozeProp prop;
    };

    std::unique_ptr<Session> open;
    int opened = 0;  // requests to open a dialog, granted or not
    bool ended = false;

private:
    CAppProfile profile_;
    IConfigurationSaver& saver_;
};

// One run of a schedule. Run answers the first invariant broken, or nothing.
class World {
public:
    World() {
        // Two applications claim the files of a medium, one a device; the viewer is installed
        // for the machine, the editor's entry is the user's own.
        PutLauncherEntry(store, platform::kLocalMachine, u"ViewerWnd",
                         {.name = u"Viewer", .prog = u"C:\\viewer.exe", .files = u"<1>*.abc;"});
        PutLauncherEntry(store, platform::kCurrentUser, u"EditorWnd",
                         {.name = u"Editor", .prog = u"C:\\editor.exe", .files = u"<1>*.txt;"});
        PutLauncherEntry(store, platform::kLocalMachine, u"CamWnd",
                         {.name = u"Camera", .prog = u"C:\\cam.exe", .devs = u"<1>200;"});
        files.AddFolder(u"M:\\");
        files.AddFolder(u"N:\\");
        files.AddFile(u"M:\\pic.abc");
        files.AddFile(u"N:\\notes.txt");
        files.AddFile(u"N:\\more.abc");
        texts.texts = {{IDS_TRAY_TIP, u"Flinkwerk Agent"}};
        menus.resources[203].items = {platform::MenuPopup(
            u"Tray", {platform::MenuItem(32870, u"Exit"), platform::MenuItem(1007, u"Props")})};
        worker.onDemand = true;
        starts.onDemand = true;
        processes.onStart = [this](std::uint32_t processId) { OnProgramStarted(processId); };
        targets.onCommand = [this](const std::u16string& command, platform::Atom atom) {
            OnCommand(command, atom);
        };
        running.Start();
        clock.Advance(5);  // past the start-up's quiet time
    }

    std::optional<std::string> Run(const std::vector<Step>& schedule) {
        for (std::size_t i = 0; i < schedule.size() && !broken_; ++i) {
            Guarded(schedule[i]);
            Check("after step " + std::to_string(i + 1) + " (" + schedule[i].op + ")");
        }
        if (!broken_ && !exited_) {
            Settle();
            Check("once settled");
            CheckOwed();
            Guarded({"exit", 0});
            Check("after the final exit");
        }
        if (!broken_) {
            running.Deliver(platform::wm::kClose, 0, 0);
            running.Deliver(platform::wm::kDestroy, 0, 0);
            for (const auto& [atom, count] : atoms.added) {
                if (atoms.deleted[atom] != count) {
                    Break("invariant 2: atom " + std::to_string(atom) + " added " +
                          std::to_string(count) + " times, deleted " +
                          std::to_string(atoms.deleted[atom]) + " times by the end");
                }
            }
        }
        return broken_;
    }

    int commands = 0;  // handed over in the run

private:
    static constexpr const char16_t* kDevice = u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{X}";

    std::u16string Subject(const std::string& name) const {
        return name == "M" ? u"M:\\" : name == "N" ? u"N:\\" : std::u16string(kDevice);
    }

    // A failure that escapes the agent's handling breaks the run with its schedule.
    void Guarded(const Step& step) {
        try {
            Do(step);
        } catch (const std::exception& error) {
            Break(std::string("invariant 9: a failure escaped at ") + step.op + ": " +
                  error.what());
        } catch (...) {
            Break(std::string("invariant 9: a failure escaped at ") + step.op);
        }
    }

    void Do(const Step& step) {
        const std::string& op = step.op;
        if (op.rfind("in:", 0) == 0 || op.rfind("out:", 0) == 0) {
            const bool in = op[0] == 'i';
            const std::string name = op.substr(op.find(':') + 1);
            const std::u16string subject = Subject(name);
            if (present_[subject] == in) {
                return;  // only what is out comes in, and the other way round
            }
            present_[subject] = in;
            if (name != "D") {
                // The drive's root answers while the medium is in it.
                in ? matching->volumes.SetDrive(static_cast<char16_t>(name[0]),
                                                platform::drivetype::kRemovable)
                   : matching->volumes.RemoveDrive(static_cast<char16_t>(name[0]));
            }
            if (name == "M" && !in) {
                owed_.reset();  // really pulled: nothing is owed to it
            }
            const int submitted = worker.submitted;
            if (name == "D") {
                in ? core.Events().HandleDeviceArrival(subject)
                   : core.Events().RemoveDeviceCandidates(subject);
            } else {
                core.Events().HandleMediaEvent(subject, in);
            }
            // A medium's arrival inside the quiet time is a repeat of the one before: its event
            // goes on.
            if (in && (name == "D" || worker.submitted > submitted)) {
                eventOf_[subject] = ++events_;
                pending_[subject].push_back(events_);
            }
            if (name == "M" && in && worker.submitted > submitted && !exited_) {
                // Accepted: owed its command while the viewer claims it.
                owed_.reset();
                if (ViewerClaimsM()) {
                    owed_ = Owed{events_, clock.ElapsedMilliseconds()};
                    owedMet_ = false;
                }
            }
        } else if (op.rfind("flap:", 0) == 0) {
            // Reported gone and back at once; the medium stays in its drive.
            const std::u16string subject = Subject(op.substr(5));
            if (present_[subject]) {
                const std::size_t doubts = core.Road().MediaInDoubt();
                core.Events().HandleMediaEvent(subject, false);
                if (subject == u"M:\\" && core.Road().MediaInDoubt() == doubts) {
                    // Outside the quiet time a removal is taken as it is reported, and the
                    // arrival that follows it at once is a repeat of it.
                    owed_.reset();
                }
                core.Events().HandleMediaEvent(subject, true);
            }
        } else if (op == "work") {
            startArg_ = step.arg;
            worker.RunWork();
        } else if (op == "start") {
            startArg_ = step.arg;
            starts.RunWork();
        } else if (op == "take") {
            // A work begins and blocks until a later step runs it or the end asks it to stop.
            startArg_ = step.arg;
            step.arg % 2 == 0 ? worker.Take() : starts.Take();
        } else if (op == "pick") {
            Pick(step.arg);
        } else if (op == "done") {
            Deliver();
        } else if (op == "tick") {
            Tick();
        } else if (op == "forged") {
            running.Deliver(platform::wm::kTimer, steps::kLookTimer, 0);
        } else if (op == "ack") {
            if (!unacknowledged_.empty()) {
                running.Deliver(launch::kAckMessage, 0, unacknowledged_.front());
                unacknowledged_.erase(unacknowledged_.begin());
            }
        } else if (op == "props") {
            Command(CSteckwartDlg::kCmdProperties);
        } else if (op == "switch") {
            Switch(step.arg);
        } else if (op == "ok") {
            Ok(step.arg);
        } else if (op == "cancel") {
            if (dialogs.open) {
                dialogs.open->prop.OnCancel();
                dialogs.open.reset();
            }
        } else if (op == "exit") {
            if (!exited_) {
                // A work under way may end within the stop's wait, or be let go.
                worker.blocked = step.arg % 3 == 0 ? 5000 : 0;
                starts.blocked = step.arg % 3 == 1 ? 5000 : 0;
                owed_.reset();
                processesAtExit_ = processes.started.size();
                changesAtExit_ = registry.changes;
                Command(CSteckwartDlg::kCmdExit);
                exited_ = true;
                openedAtExit_ = dialogs.opened;
                submittedAtExit_ = worker.submitted + starts.submitted;
                boxesAtExit_ = messages.shown.size();
                menusAtExit_ = menus.tracked.size();
            }
        }
    }

    void Command(std::uint32_t id) { running.Deliver(platform::wm::kCommand, id, 0); }

    // The window's message loop: the steps it posted to itself, and the worker's message.
    void Deliver() {
        std::vector<platform::FakeWindow::Posted> posted = std::move(window.posted);
        window.posted.clear();
        for (const auto& message : posted) {
            if (message.message == platform::wm::kClose) {
                continue;  // the run's end is played by the schedule's last steps
            }
            running.Deliver(message.message, message.wParam, message.lParam);
        }
        const std::vector<std::u16string> before = CandidateNames();
        running.Deliver(IAgentMessages::kWorkerDoneMessage, 0, 0);
        if (CandidateNames() != before) {
            CheckNewCandidates();
        }
    }

    // The user selects a row of the chooser and presses OK: an event of its own.
    void Pick(unsigned arg) {
        const int rows = listView.GetItemCount();
        if (rows == 0 || exited_) {
            return;
        }
        const int row = static_cast<int>(arg % static_cast<unsigned>(rows));
        listView.SetItemState(-1, 0, platform::lvis::kSelected | platform::lvis::kFocused);
        listView.SetItemState(row, platform::lvis::kSelected, platform::lvis::kSelected);
        std::uint32_t index = 0;
        if (list.GetRowValue(row, &index) &&
            static_cast<int>(index) < core.Candidates().GetCount()) {
            const CVazezozeDataItem& picked = core.Candidates().GetAt(static_cast<int>(index));
            const std::u16string subject =
                picked.devs.empty() ? core.Configuration().mediaRoot : picked.devs.front();
            ++picks_[subject];
        }
        core.LaunchSelected();
    }

    bool ViewerClaimsM() const {
        const CVazezozeDataArray& entries = core.Configuration().entries;
        for (int i = 0; i < entries.GetCount(); ++i) {
            const CVazezozeDataItem& entry = entries.GetAt(i);
            if (entry.key == u"ViewerWnd") {
                return entry.active && !entry.files.empty() && entry.IsFileOn(0);
            }
        }
        return false;
    }

    // Invariant 8: what came back with the worker's message is claimed under the configuration of
    // the moment.
    std::vector<std::u16string> CandidateNames() const {
        std::vector<std::u16string> names;
        const CVazezozeDataArray& now = core.Candidates();
        for (int i = 0; i < now.GetCount(); ++i) {
            const CVazezozeDataItem& candidate = now.GetAt(i);
            names.push_back(candidate.key + u"|" +
                            (candidate.files.empty() ? u"" : candidate.files.front()) + u"|" +
                            (candidate.devs.empty() ? u"" : candidate.devs.front()));
        }
        return names;
    }

    void CheckNewCandidates() {
        if (exited_) {
            return;
        }
        const CVazezozeDataArray& now = core.Candidates();
        const CVazezozeDataArray& entries = core.Configuration().entries;
        for (int i = 0; i < now.GetCount(); ++i) {
            const CVazezozeDataItem& candidate = now.GetAt(i);
            bool claimed = false;
            for (int e = 0; e < entries.GetCount(); ++e) {
                const CVazezozeDataItem& entry = entries.GetAt(e);
                if (entry.key != candidate.key || !entry.active) {
                    continue;
                }
                for (int f = 0; f < static_cast<int>(entry.files.size()); ++f) {
                    claimed = claimed || (!candidate.files.empty() && entry.IsFileOn(f));
                }
                for (int d = 0; d < static_cast<int>(entry.devs.size()); ++d) {
                    claimed = claimed || (!candidate.devs.empty() && entry.IsDevOn(d));
                }
            }
            if (!claimed) {
                Break("invariant 8: " + Narrow(candidate.key) +
                      " came back as a candidate although the configuration switches it off");
                return;
            }
        }
    }

    // Invariant 7, once everything has settled.
    void CheckOwed() {
        if (broken_ || !owed_) {
            return;
        }
        if (!owedMet_) {
            Break("invariant 7: medium M, still there, never got the command of event " +
                  std::to_string(owed_->event));
        }
    }

    void Tick() {
        clock.Advance(1);
        targetWindows.Wait();
        if (timers.armed.count(steps::kLookTimer) == 1) {
            running.Deliver(platform::wm::kTimer, steps::kLookTimer, 0);
        }
    }

    void Switch(unsigned arg) {
        if (!dialogs.open) {
            return;
        }
        SimDialogs::Session& s = *dialogs.open;
        const int count = s.entries.Count();
        if (count == 0) {
            return;
        }
        const int line = static_cast<int>(arg % static_cast<unsigned>(count));
        s.entries.SetSelection(line);
        s.prop.OnEntrySelChange();
        if (arg / 16 % 2 == 0 || s.files.Count() == 0) {
            const int changed = s.prop.entryList.OnLeftButtonDown(line, 3, CheckListMetrics{});
            if (changed >= 0) {
                s.prop.OnEntryCheckChange(changed);
            }
        } else {
            const int changed = s.prop.fileList.OnLeftButtonDown(0, 3, CheckListMetrics{});
            if (changed >= 0) {
                s.prop.OnFileCheckChange(changed);
            }
        }
    }

    void Ok(unsigned arg) {
        if (!dialogs.open) {
            return;
        }
        owed_.reset();  // the OK may switch the viewer off
        registry.saving = true;
        registry.writes = 0;
        registry.failFrom = arg % 4 == 0 ? arg / 4 % 12 : 0;
        // The worker may run one of its works while the save writes.
        registry.concurrentAt = arg % 3 == 0 ? 0 : 1 + arg % 11;
        registry.concurrent = [this] { worker.RunWork(); };
        registry.saved.clear();
        dialogs.open->prop.OnOK();
        registry.saving = false;
        lastOk_ = registry.saved;
        savedChanges_ = ~0u;
        dialogs.open.reset();
    }

    // What the worker does with a program start: it may throw, and the program's window comes
    // after some seconds (or never within the wait), both as the step's argument says.
    void OnProgramStarted(std::uint32_t processId) {
        if (exited_) {
            Break("invariant 5: a program was started after Exit");
        }
        const std::u16string& line = processes.started.back();
        const std::u16string key = line == u"C:\\viewer.exe"   ? u"ViewerWnd"
                                   : line == u"C:\\editor.exe" ? u"EditorWnd"
                                                               : u"CamWnd";
        if (key == u"ViewerWnd" && (startArg_ % 5 == 4 || startArg_ % 40 >= 25)) {
            owed_.reset();  // a start that fails, or a window that comes too late
        }
        if (startArg_ % 5 == 4) {
            throw std::bad_alloc();
        }
        targetWindows.Add(key, processId, targetWindows.waits + static_cast<int>(startArg_ % 40));
    }

    void OnCommand(const std::u16string& command, platform::Atom atom) {
        ++commands;
        unacknowledged_.push_back(atom);
        std::u16string subject;
        if (command.rfind(u"[open(\"", 0) == 0) {
            subject = command.substr(7, 3);
        } else if (const std::size_t tab = command.find(u'\t'); tab != std::u16string::npos) {
            subject = command.substr(tab + 1, command.size() - tab - 1 - 3);
        }
        if (!present_[subject]) {
            Break("invariant 3: command " + Narrow(command) + " for what was removed");
            return;
        }
        const int event = eventOf_[subject];
        if (subject == u"M:\\" && owed_) {
            owedMet_ = true;  // which of M's launches it is cannot be told apart here
        }
        if (picks_[subject] > 0) {
            --picks_[subject];  // most likely the pick's, which has no event to keep order with
            return;
        }
        // An event's launch may still hand over after a newer event of the same medium or device
        // was taken: the command belongs to the oldest event of it that keeps the order, and the
        // events before that one get none any more.
        std::deque<int>& pending = pending_[subject];
        const auto it =
            std::find_if(pending.begin(), pending.end(), [this](int e) { return e >= lastEvent_; });
        if (it == pending.end()) {
            Break(pending.empty()
                      ? "invariant 3: a second command for event " + std::to_string(event)
                      : "invariant 3: command for event " + std::to_string(pending.back()) +
                            " after one for " + std::to_string(lastEvent_));
            return;
        }
        lastEvent_ = *it;
        pending.erase(pending.begin(), it + 1);
    }

    // The worker drained, then up to 40 seconds of ticks with the worker kept drained, until no
    // launch waits any more.
    void Settle() {
        // A work that began and blocks ends only at its bound: a match's file search after its
        // twenty seconds; a program start (the system's call that hangs) a while after the
        // launcher's deadline. The lane's other work waits behind it meanwhile.
        constexpr int kMatchBlocksFor = 20;
        constexpr int kStartBlocksFor = 35;
        for (int second = 0; second <= 90 && !broken_; ++second) {
            if (second > 0 && !launcherRef.IsWaiting() && launcherRef.QueuedLaunches() == 0 &&
                worker.Waiting() == 0 && worker.Completed() == 0 && !worker.UnderWay() &&
                starts.Waiting() == 0 && starts.Completed() == 0 && !starts.UnderWay() &&
                window.posted.empty()) {
                break;
            }
            if (owed_ && clock.ElapsedMilliseconds() - owed_->at >= 25'000) {
                owed_.reset();  // its start came too late for the wait
            }
            const bool matchBlocked = worker.UnderWay() && second < kMatchBlocksFor;
            const bool startBlocked = starts.UnderWay() && second < kStartBlocksFor;
            for (int round = 0;
                 round < 50 &&
                 ((!matchBlocked && (worker.Waiting() > 0 || worker.UnderWay())) ||
                  (!startBlocked && (starts.Waiting() > 0 || starts.UnderWay())) ||
                  worker.Completed() > 0 || starts.Completed() > 0 || !window.posted.empty());
                 ++round) {
                startArg_ = 1;
                if (!matchBlocked) {
                    worker.RunWork();
                }
                if (!startBlocked) {
                    starts.RunWork();
                }
                Deliver();
            }
            Tick();
            Check("while settling");
        }
        if (!broken_ && (launcherRef.IsWaiting() || launcherRef.QueuedLaunches() > 0)) {
            Break("invariant 6: a launch still waits once everything settled");
        }
    }

    void Check(const std::string& where) {
        if (broken_) {
            return;
        }
        if (registry.changes != checkedChanges_) {
            // The registry changed since the last look: what it holds is read again.
            checkedChanges_ = registry.changes;
            fresh_ = std::make_unique<CVazezozeData>(store);
            std::vector<IncompleteEntry> ignored;
            fresh_->LoadWithoutWriting(ignored);
        }
        // What the last OK saved is compared again whenever the registry has changed.
        for (std::size_t i = 0; registry.changes != savedChanges_ && i < lastOk_.size(); ++i) {
            const SimRegistry::Saved& saved = lastOk_[i];
            const std::optional<platform::RegValue> now =
                store.GetValue(saved.root, saved.path, saved.name);
            if (!now || now->type != saved.value.type || now->data != saved.value.data) {
                Break("invariant 1: " + Narrow(saved.path) + " " + Narrow(saved.name) +
                      " no longer holds what the last OK saved, " + where);
                return;
            }
        }
        // Nor does the agent's configuration, which the next OK would save, go back behind it:
        // it is what a load of the registry gives now.
        savedChanges_ = registry.changes;
        if (!lastOk_.empty() && !exited_) {
            const CVazezozeData& fresh = *fresh_;
            const CVazezozeDataArray& held = core.Configuration().entries;
            bool same = fresh.entries.GetCount() == held.GetCount();
            for (int i = 0; same && i < held.GetCount(); ++i) {
                const CVazezozeDataItem& a = held.GetAt(i);
                const CVazezozeDataItem& b = fresh.entries.GetAt(i);
                same = a.key == b.key && a.active == b.active && a.files == b.files &&
                       a.devs == b.devs && a.name == b.name && a.prog == b.prog;
            }
            if (!same) {
                Break(
                    "invariant 1: the agent's configuration differs from what the registry "
                    "holds after the last OK, " +
                    where);
                return;
            }
        }
        for (const auto& [atom, count] : atoms.deleted) {
            if (count > atoms.added[atom]) {
                Break("invariant 2: atom " + std::to_string(atom) +
                      " deleted more often than "
                      "added, " +
                      where);
                return;
            }
        }
        if (const std::optional<std::uint64_t> deadline = launcherRef.WaitDeadline();
            deadline && clock.ElapsedMilliseconds() > *deadline) {
            Break("invariant 4: the launcher waits past its deadline, " + where);
            return;
        }
        if (exited_) {
            if (dialogs.opened != openedAtExit_ || dialogs.open) {
                Break("invariant 5: a dialog opened after Exit, " + where);
            } else if (worker.submitted + starts.submitted != submittedAtExit_ ||
                       worker.Waiting() > 0 || starts.Waiting() > 0) {
                Break("invariant 5: work was given after Exit, " + where);
            } else if (processes.started.size() != processesAtExit_) {
                Break("invariant 5: a program was started after Exit, " + where);
            } else if (registry.changes != changesAtExit_) {
                Break("invariant 5: the registry was written after Exit, " + where);
            } else if (messages.shown.size() != boxesAtExit_) {
                Break("invariant 5: a box opened after Exit, " + where);
            } else if (menus.tracked.size() != menusAtExit_) {
                Break("invariant 5: a menu opened after Exit, " + where);
            } else if (launcherRef.IsWaiting() || launcherRef.QueuedLaunches() > 0) {
                Break("invariant 5: a launch waits after Exit, " + where);
            }
        }
    }

    void Break(std::string why) {
        if (!broken_) {
            broken_ = std::move(why);
        }
    }

public:
    platform::FakeRegistry store;
    SimRegistry registry{store};
    SimAtoms atoms;
    platform::FakeTargetWindows targetWindows;
    SimTargets targets{targetWindows, atoms};
    // The agent over the fakes, with the simulation's registry, atoms and targets; the core and
    // the main window wired as the composition root wires them.
    AgentRig rig{AgentRigPorts{&registry, &atoms, &targets, /*separateStarts=*/true}};
    RunningRig running{rig, dialogs};
    SimDialogs dialogs{store, running.core};
    CAgentCore& core = running.core;
    platform::FakeWindow& window = rig.window;
    platform::FakeTrayIcons& tray = rig.tray;
    platform::FakeMenus& menus = rig.menus;
    platform::FakeTimers& timers = rig.timers;
    platform::FakeChangeNotifications& notifications = rig.notifications;
    platform::FakeTextLoader& texts = rig.texts;
    platform::FakeClock& clock = rig.clock;
    platform::FakeFileSearch& files = rig.files;
    platform::FakeWorker& worker = rig.worker;
    platform::FakeWorker& starts = rig.starts;  // the launcher's lane
    platform::FakeVolumes& volumes = rig.volumes;
    platform::FakeListView& listView = rig.listView;
    CSmartListCtrl& list = rig.list;
    std::shared_ptr<FakeMatchServices>& matching = rig.matching;
    platform::FakeProcessStart& processes = rig.processes;
    platform::FakeMessageBox& messages = rig.messages;  // the main window's boxes as shown
    CLauncher& launcherRef = rig.launcher;

private:
    struct Owed {
        int event;
        std::uint64_t at;  // elapsed milliseconds at the insertion
    };

    std::optional<std::string> broken_;
    std::optional<Owed> owed_;
    bool owedMet_ = false;  // a command for M came since the owed insertion
    // The events of each medium or device that have not had their command yet, oldest first.
    std::map<std::u16string, std::deque<int>> pending_;
    std::map<std::u16string, int> picks_;  // picks of a row whose command has not come yet
    std::size_t processesAtExit_ = 0;
    unsigned changesAtExit_ = 0;
    std::map<std::u16string, bool> present_;
    std::map<std::u16string, int> eventOf_;
    std::vector<platform::Atom> unacknowledged_;
    std::vector<SimRegistry::Saved> lastOk_;
    unsigned checkedChanges_ = ~0u;  // the registry's changes when it was last read
    unsigned savedChanges_ = ~0u;    // and when the last OK's values were last compared
    std::unique_ptr<CVazezozeData> fresh_;
    int events_ = 0;
    int lastEvent_ = 0;
    unsigned startArg_ = 1;
    bool exited_ = false;
    int openedAtExit_ = 0;
    int submittedAtExit_ = 0;
    std::size_t boxesAtExit_ = 0;
    std::size_t menusAtExit_ = 0;
};

}  // namespace sim
