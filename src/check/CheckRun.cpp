#include "check/CheckRun.h"

#include <algorithm>

#include "check/CheckArguments.h"
#include "check/CheckReport.h"
#include "check/JsonReport.h"
#include "check/ReadOnlyRegistry.h"
#include "check/TextReport.h"
#include "check/TraceRecorder.h"
#include "config/Policies.h"
#include "config/RememberedChoices.h"
#include "config/VazezozeData.h"
#include "lang/LanguageCatalogue.h"
#include "lang/Product.h"
#include "launch/Launcher.h"
#include "launch/Matcher.h"

namespace check {
namespace {

std::u16string StatusText(platform::Status status) {
    // The digits and a minus sign are ASCII, so widening them one by one gives correct UTF-16.
    const std::string digits = std::to_string(status);
    return std::u16string(digits.begin(), digits.end());
}

// The reason the configuration cannot be read, or empty when both parts could be.
std::u16string Unreadable(const RegistryParts& parts) {
    std::u16string reason;
    for (const PartView* view : {&parts.machine, &parts.user}) {
        if (view->state == PartView::State::kUnreadable) {
            // With both parts unreadable the two reasons stand in one text, joined by "; ".
            reason += (reason.empty() ? u"" : u"; ") + std::u16string(u"the ") +
                      std::u16string(PartName(view->part)) +
                      u" part's launcher key cannot be read (error " + StatusText(view->error) +
                      u")";
        }
    }
    return reason;
}

Decision DecisionFor(int candidates) {
    return candidates == 0   ? Decision::kNone
           : candidates == 1 ? Decision::kLaunchAtOnce
                             : Decision::kChooser;
}

// What the user's remembered choices make of several candidates, as the agent decides it (the
// tool drops nothing).
void AddChoices(MatchReport& report, platform::IRegistry& registry,
                const CVazezozeDataArray& candidates, const CVazezozeDataArray& entries) {
    if (candidates.GetCount() < 2) {
        return;
    }
    const std::u16string deviceKey =
        report.trace.device && report.trace.device->key ? *report.trace.device->key : u"";
    const ChoiceStore store = CRememberedChoices(registry).Read();
    const ChoiceVerdict verdict =
        DecideByChoices(store.choices, choices::SubjectText(deviceKey), candidates, entries);
    for (const RememberedChoice& choice : store.choices) {
        if (std::find(verdict.stale.begin(), verdict.stale.end(), choice.id) !=
            verdict.stale.end()) {
            report.staleChoices.push_back(
                {choice.id, choice.start,
                 u"its entry to start is switched off, removed or claims no such subject any "
                 u"more, or one of its entries has been removed"});
        } else if (choice.id == verdict.decidedBy) {
            report.remembered = ChoiceReport{choice.id, choice.start, u""};
        }
    }
    for (const DamagedChoice& damaged : store.damaged) {
        report.damagedChoices.push_back({damaged.id, u"", damaged.reason});
    }
    if (verdict.candidate) {
        report.decision = Decision::kRemembered;
    }
}

void AddCandidates(MatchReport& report, const CVazezozeDataArray& candidates,
                   std::u16string_view mediaRoot) {
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const CVazezozeDataItem& candidate = candidates.GetAt(i);
        CandidateReport entry;
        entry.key = candidate.key;
        entry.name = candidate.name;
        // A candidate without device paths must hold at least one file name, because front() on an
        // empty list is undefined.
        entry.found = candidate.devs.empty() ? candidate.files.front() : candidate.devs.front();
        entry.command = launch::BuildCommand(candidate, mediaRoot);
        // An empty command counts as not handed over; one of exactly kLongestCommand units still
        // does.
        entry.handedOver =
            !entry.command.empty() && entry.command.size() <= launch::kLongestCommand;
        report.candidates.push_back(std::move(entry));
    }
    report.decision = DecisionFor(candidates.GetCount());
}

// The root of the drive a target lies on ("E:\" of "E:\photos"), as the agent asks for the type
// of the medium's root; any other target as given, with a closing backslash.
std::u16string DriveRootOf(const std::u16string& target) {
    if (target.size() >= 2 && target[1] == u':') {
        return target.substr(0, 2) + u"\\";
    }
    return target.empty() || target.back() == u'\\' ? target : target + u"\\";
}

PolicyReport Policies(const CheckOptions& options, platform::IRegistry& registry,
                      platform::IVolumes* volumes) {
    PolicyReport report;
    const bool device = options.mode == Mode::kDevice;
    if (!device && volumes != nullptr) {
        report.driveType = volumes->DriveType(DriveRootOf(options.target));
    }
    const std::vector<policy::Reading> readings = policy::ReadAutoStartPolicies(registry);
    report.heldBy = policy::HoldsBack(readings, {device, report.driveType});
    std::vector<policy::Reading> all = readings;
    for (const policy::AgentPolicy& agentPolicy : policy::AgentPolicies()) {
        if (agentPolicy.name == policy::kNoAutomaticStarts) {
            continue;  // among the readings above
        }
        for (policy::Reading& reading : policy::ReadAgentPolicy(registry, agentPolicy)) {
            all.push_back(std::move(reading));
        }
    }
    for (const policy::Reading& reading : all) {
        if (reading.state == policy::ValueState::kDamaged) {
            report.damaged.push_back(reading);
        }
    }
    if (auto forced = policy::ForcedLanguage(registry);
        forced && FindBuiltInLanguage(forced->text) == nullptr) {
        report.ignoredLanguage = forced;
    }
    return report;
}

MatchReport Match(const CheckOptions& options, platform::IRegistry& registry,
                  const RegistryParts& parts, CheckPorts ports) {
    CVazezozeData config(registry);
    config.Load();
    CTraceRecorder recorder(config);
    CVazezozeDataArray candidates;
    MatchReport report;
    report.mode = options.mode;
    report.target = options.target;
    if (options.mode == Mode::kDevice) {
        std::u16string path = options.target;
        MatchDevice(config, path, candidates, ports.devices, recorder);
        AddCandidates(report, candidates, u"");
    } else {
        MatchFiles(config, options.target, candidates, ports.files, recorder);
        AddCandidates(report, candidates, config.mediaRoot);
    }
    report.trace = recorder.Trace();
    AddChoices(report, registry, candidates, config.entries);
    for (const EntryTrace& entry : report.trace.entries) {
        report.origins.push_back(OriginOf(parts, entry.key));
    }
    report.ignored = SubkeysLeftOut(parts);
    report.policies = Policies(options, registry, ports.volumes);
    if (report.policies.heldBy && !report.candidates.empty()) {
        report.decision = Decision::kHeldBack;
    }
    return report;
}

}  // namespace

CheckOutput RunCheck(const std::vector<std::u16string>& arguments, CheckPorts ports) {
    CheckOutput output;
    // A line that cannot be used still answers in JSON when it asks for it before any "--".
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), std::u16string(u"--"));
    // The raw arguments are searched because a failed parse returns only a text and no options.
    // For "-- --json" the range before "--" is empty, so the answer stays plain text.
    const bool json =
        std::find(arguments.begin(), optionsEnd, std::u16string(u"--json")) != optionsEnd;
    auto parsed = ParseCheckArguments(arguments);
    if (const std::u16string* error = std::get_if<std::u16string>(&parsed)) {
        output.exitCode = kExitUsage;
        output.err = *error + u"\n" + std::u16string(kUsage);
        if (json) {
            output.out = ErrorJson(*error, kExitUsage);
        }
        return output;
    }
    const CheckOptions& options = std::get<CheckOptions>(parsed);
    if (options.request == Request::kHelp) {
        output.exitCode = kExitAnswered;
        output.out = std::u16string(kUsage) + std::u16string(kHelpDetails);
        return output;
    }
    if (options.request == Request::kVersion) {
        output.exitCode = kExitAnswered;
        output.out = u"prg517u-check " + std::u16string(product::kVersion) + u"\n";
        return output;
    }

    // Every read of the run goes through this view, so the registry stays as it was.
    ReadOnlyRegistry registry(ports.registry);
    const RegistryParts parts = ReadRegistryParts(registry);
    // One unreadable part is enough to stop: a result from the other part alone could name the
    // wrong entries.
    if (const std::u16string reason = Unreadable(parts); !reason.empty()) {
        output.exitCode = kExitUsage;
        output.err = u"the configuration cannot be read: " + reason + u"\n";
        if (options.json) {
            // The JSON message is the same text without its final line break.
            output.out = ErrorJson(output.err.substr(0, output.err.size() - 1), kExitUsage);
        }
        return output;
    }

    if (options.mode == Mode::kLint) {
        LintReport report;
        report.findings = LintConfiguration(parts, registry, ports.files);
        // A key present in both parts counts twice here, once for each subkey.
        report.subkeysChecked =
            static_cast<int>(parts.machine.subkeys.size() + parts.user.subkeys.size());
        // Lint turns the meaning round: no finding gives 0, the code that a claimed medium gives
        // in the other modes.
        output.exitCode = report.findings.empty() ? kExitClaimed : kExitNothing;
        output.out = options.json ? LintJson(report, output.exitCode) : LintText(report);
        return output;
    }
    const MatchReport report = Match(options, registry, parts, ports);
    output.exitCode = report.candidates.empty() ? kExitNothing : kExitClaimed;
    output.out = options.json ? MatchJson(report, output.exitCode) : MatchText(report);
    return output;
}

}  // namespace check
