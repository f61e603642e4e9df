/*
 * Turns finished reports into JSON text: one function each for a match run, a lint run and an
 * error, all writing through a fresh CJsonWriter that gives up its text at the end. The helpers
 * pass the writer along and rely on its order of calls, a key and then exactly one value inside an
 * object, and bare values inside an array. Finding, Alternative, Elements and PolicyValue write a
 * bare value, so the caller has already written the key or opened the array; Device and Policies
 * write their own key first. Nothing is decided here about the exit code, which the caller passes
 * in.
 */
#include "check/JsonReport.h"

#include "check/JsonWriter.h"
#include "check/TextReport.h"

namespace check {
namespace {

constexpr std::u16string_view kTool = u"prg517u-check";

// Shared by the "findings" of a lint run and the "ignored" list of a match run, so a new member
// here shows up in both documents.
void Finding(CJsonWriter& json, const LintFinding& finding) {
    json.BeginObject();
    json.Key(u"code");
    json.String(LintCodeName(finding.code));
    json.Key(u"part");
    json.String(PartName(finding.part));
    json.Key(u"key");
    json.String(finding.key);
    json.Key(u"value");
    json.String(finding.value);
    json.Key(u"element");
    // Null marks a finding about the whole value or subkey. A number could not do that, because 0
    // is the position of the first element.
    if (finding.element) {
        json.Number(*finding.element);
    } else {
        json.Null();
    }
    json.Key(u"text");
    json.String(finding.text);
    json.Key(u"message");
    json.String(finding.message);
    json.EndObject();
}

// The names array is written even when it is empty, so a script can loop over it without first
// testing that it exists.
void Alternative(CJsonWriter& json, const AlternativeTrace& alternative) {
    json.BeginObject();
    json.Key(u"state");
    json.String(AlternativeStateName(alternative.state));
    json.Key(u"pattern");
    json.String(alternative.pattern);
    json.Key(u"companion");
    json.String(alternative.companion);
    json.Key(u"error");
    json.Number(alternative.error);
    json.Key(u"names");
    json.BeginArray();
    for (const NameTrace& name : alternative.names) {
        json.BeginObject();
        json.Key(u"name");
        json.String(name.name);
        json.Key(u"verdict");
        json.String(VerdictName(name.verdict));
        json.Key(u"detail");
        json.String(name.detail);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// With `files` true each element carries its alternatives, otherwise whether it names the device.
// The flag has to fit the list passed in, since both lists have the same element type and the
// compiler cannot catch a mix-up.
void Elements(CJsonWriter& json, const std::vector<ElementTrace>& elements, bool files) {
    json.BeginArray();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const ElementTrace& element = elements[i];
        json.BeginObject();
        json.Key(u"index");
        // The place within the traced list. The "element" of a lint finding counts the pieces of
        // the stored text instead, dropped ones included, so the two numbers can differ for the
        // same element.
        json.Number(static_cast<std::int64_t>(i));
        json.Key(u"text");
        json.String(element.text);
        json.Key(u"on");
        json.Bool(element.on);
        if (files) {
            json.Key(u"alternatives");
            json.BeginArray();
            for (const AlternativeTrace& alternative : element.alternatives) {
                Alternative(json, alternative);
            }
            json.EndArray();
        } else {
            json.Key(u"namesDevice");
            // Three outcomes stay apart here: true, false, and null when the trace holds no
            // answer. Writing false for the last would claim a comparison that was not recorded.
            if (element.namesDevice) {
                json.Bool(*element.namesDevice);
            } else {
                json.Null();
            }
        }
        json.EndObject();
    }
    json.EndArray();
}

// Writes the same members whether or not the trace has a device. Without one, the matched path
// falls back to the target, the numbers to 0, the text to an empty string and the key to null.
void Device(CJsonWriter& json, const MatchReport& report) {
    json.Key(u"device");
    json.BeginObject();
    json.Key(u"path");
    json.String(report.target);
    // Points into the report rather than copying, so it is valid only as long as the report; null
    // stands for a trace without a device.
    const DeviceTrace* device = report.trace.device ? &*report.trace.device : nullptr;
    json.Key(u"matchedPath");
    json.String(device ? device->path : report.target);
    json.Key(u"source");
    // A traced device whose identity was not obtained also counts as "none", so this member, not a
    // vendor of 0, tells whether there is an identity.
    json.String(!device || !device->obtained  ? u"none"
                : device->identity.fromDriver ? u"driver"
                                              : u"path");
    json.Key(u"vendor");
    json.Number(device ? device->identity.vendor : 0);
    json.Key(u"product");
    json.Number(device ? device->identity.product : 0);
    json.Key(u"vendorHex");
    // The same number once more as text, because a JSON number can only be written in decimal.
    json.String(Hex4(device ? device->identity.vendor : 0));
    json.Key(u"productHex");
    json.String(Hex4(device ? device->identity.product : 0));
    json.Key(u"text");
    json.String(device ? device->identity.deviceText : u"");
    json.Key(u"key");
    if (device && device->key) {
        json.String(*device->key);
    } else {
        json.Null();
    }
    json.EndObject();
}

void PolicyValue(CJsonWriter& json, const policy::Reading& reading) {
    json.BeginObject();
    json.Key(u"name");
    json.String(reading.name);
    json.Key(u"hive");
    json.String(policy::HiveName(reading.hive));
    json.Key(u"key");
    json.String(reading.key);
    json.EndObject();
}

// A device has no drive type, so that member is left out altogether for one instead of being
// written as null.
void Policies(CJsonWriter& json, const PolicyReport& report, bool device) {
    json.Key(u"policy");
    json.BeginObject();
    if (!device) {
        json.Key(u"driveType");
        json.Number(report.driveType);
    }
    json.Key(u"heldBy");
    if (report.heldBy) {
        json.BeginObject();
        json.Key(u"name");
        json.String(report.heldBy->name);
        json.Key(u"hive");
        json.String(policy::HiveName(report.heldBy->hive));
        json.Key(u"key");
        json.String(report.heldBy->key);
        json.Key(u"value");
        json.Number(report.heldBy->number);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key(u"damaged");
    json.BeginArray();
    // These readings go out without a number, unlike "heldBy", which adds its value.
    for (const policy::Reading& damaged : report.damaged) {
        PolicyValue(json, damaged);
    }
    json.EndArray();
    json.Key(u"ignoredLanguage");
    if (report.ignoredLanguage) {
        json.BeginObject();
        json.Key(u"code");
        json.String(report.ignoredLanguage->text);
        json.Key(u"hive");
        json.String(policy::HiveName(report.ignoredLanguage->hive));
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
}

}  // namespace

// Members are written in a fixed order. Apart from "device" or "root" and the policy's drive type,
// both modes give the same top-level layout, and lists without items appear as empty arrays.
std::u16string MatchJson(const MatchReport& report, int exitCode) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(u"tool");
    json.String(kTool);
    json.Key(u"mode");
    json.String(report.mode == Mode::kDevice ? u"device" : u"medium");
    if (report.mode == Mode::kDevice) {
        Device(json, report);
    } else {
        json.Key(u"root");
        json.String(report.target);
    }
    json.Key(u"entries");
    json.BeginArray();
    for (std::size_t i = 0; i < report.trace.entries.size(); ++i) {
        const EntryTrace& entry = report.trace.entries[i];
        json.BeginObject();
        json.Key(u"key");
        json.String(entry.key);
        json.Key(u"name");
        json.String(entry.name);
        json.Key(u"prog");
        json.String(entry.prog);
        json.Key(u"origin");
        // Origins are matched to entries by index alone, so both lists must keep the same order.
        // An entry past the end of the origins is given as "machine": with two origins, the entry
        // at index 2 gets it.
        json.String(i < report.origins.size() ? OriginName(report.origins[i]) : u"machine");
        json.Key(u"active");
        json.Bool(entry.active);
        json.Key(u"files");
        Elements(json, entry.files, true);
        json.Key(u"devs");
        Elements(json, entry.devs, false);
        json.EndObject();
    }
    json.EndArray();
    json.Key(u"ignored");
    json.BeginArray();
    for (const LintFinding& finding : report.ignored) {
        Finding(json, finding);
    }
    json.EndArray();
    json.Key(u"candidates");
    json.BeginArray();
    for (const CandidateReport& candidate : report.candidates) {
        json.BeginObject();
        json.Key(u"key");
        json.String(candidate.key);
        json.Key(u"name");
        json.String(candidate.name);
        json.Key(u"found");
        json.String(candidate.found);
        json.Key(u"command");
        json.String(candidate.command);
        json.Key(u"length");
        // Counts UTF-16 units of the command itself, before escaping: C:\a.exe gives 8, although
        // its backslash takes two characters in the document.
        json.Number(static_cast<std::int64_t>(candidate.command.size()));
        json.Key(u"handedOver");
        json.Bool(candidate.handedOver);
        json.EndObject();
    }
    json.EndArray();
    json.Key(u"decision");
    json.String(DecisionName(report.decision));
    json.Key(u"rememberedChoice");
    if (report.remembered) {
        json.BeginObject();
        json.Key(u"id");
        json.String(report.remembered->id);
        json.Key(u"start");
        json.String(report.remembered->start);
        json.EndObject();
    } else {
        json.Null();
    }
    // Both lists have the same layout, so one loop writes them. std::pair turns the two names of
    // different length into plain pointers, which gives both pairs one type as the braced list
    // requires; the lists go in by address and are not copied.
    for (const auto& [name, list] : {std::pair{u"staleChoices", &report.staleChoices},
                                     std::pair{u"damagedChoices", &report.damagedChoices}}) {
        json.Key(name);
        json.BeginArray();
        for (const ChoiceReport& choice : *list) {
            json.BeginObject();
            json.Key(u"id");
            json.String(choice.id);
            json.Key(u"reason");
            json.String(choice.note);
            json.EndObject();
        }
        json.EndArray();
    }
    Policies(json, report.policies, report.mode == Mode::kDevice);
    json.Key(u"exitCode");
    json.Number(exitCode);
    json.EndObject();
    return json.Take();
}

// The exit code is repeated inside the document, so saved output still tells the result without
// the process.
std::u16string LintJson(const LintReport& report, int exitCode) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(u"tool");
    json.String(kTool);
    json.Key(u"mode");
    json.String(u"lint");
    json.Key(u"subkeys");
    json.Number(report.subkeysChecked);
    json.Key(u"findings");
    json.BeginArray();
    for (const LintFinding& finding : report.findings) {
        Finding(json, finding);
    }
    json.EndArray();
    json.Key(u"exitCode");
    json.Number(exitCode);
    json.EndObject();
    return json.Take();
}

// The top-level "error" member sets this document apart, since neither of the other two has one at
// that level; it carries no "mode".
std::u16string ErrorJson(std::u16string_view message, int exitCode) {
    CJsonWriter json;
    json.BeginObject();
    json.Key(u"tool");
    json.String(kTool);
    json.Key(u"error");
    json.String(message);
    json.Key(u"exitCode");
    json.Number(exitCode);
    json.EndObject();
    return json.Take();
}

}  // namespace check
