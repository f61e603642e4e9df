/*
 * Turns a finished match or lint report into indented plain text; nothing is searched, compared
 * with the registry or decided here, apart from a few hints worked out from device keys. MatchText
 * fixes the order of the sections and hands entries and policies to helpers, while LintText writes
 * one block for each finding. Small functions put enumerators and error codes into words. Every
 * line goes through TextOut, which indents it, escapes it and ends it, so a name from disk or
 * registry cannot break the layout.
 */
#include "check/TextReport.h"

#include "launch/Launcher.h"

namespace check {
namespace {

// The switches in these wording functions over enumerations have no default, so a compiler that
// warns about unhandled enumerators points out a new one; the return after the switch only serves
// a value outside the enumeration.
std::u16string OriginWords(Origin origin) {
    switch (origin) {
        case Origin::kMachine:
            return u"from the machine part";
        case Origin::kUser:
            return u"from the user part";
        case Origin::kUserOverMachine:
            return u"from the user part, replacing the machine part's";
    }
    return {};
}

// Words the status of a search that yielded no name; FileElements asks for it only when an
// alternative's list of names is empty. A status without wording of its own is shown as its
// number.
std::u16string SearchError(platform::Status error) {
    switch (error) {
        case platform::kFileNotFound:
            return u"no name matches";
        case platform::kPathNotFound:
            return u"the folder does not exist";
        case platform::kNotReady:
            return u"no medium in the drive";
        default:
            return u"the search failed with error " + DecimalText(error);
    }
}

std::u16string Where(const policy::Reading& reading) {
    return std::u16string(reading.name) + u" of " + std::u16string(policy::HiveName(reading.hive)) +
           u"\\" + std::u16string(reading.key);
}

// The meaning of detail depends on the verdict: the extension wanted for the two extension
// verdicts, the companion path looked for when the companion is missing. The two taken verdicts do
// not use it.
std::u16string NameWords(const NameTrace& name) {
    switch (name.verdict) {
        case NameTrace::Verdict::kTaken:
            return u"taken";
        case NameTrace::Verdict::kReplaced:
            return u"taken, then replaced by a later name";
        case NameTrace::Verdict::kExtensionDiffers:
            return u"not taken: does not end with " + Quoted(name.detail);
        case NameTrace::Verdict::kExtensionCase:
            return u"not taken: ends with " + Quoted(name.detail) +
                   u" only in other letter case (letter case counts)";
        case NameTrace::Verdict::kCompanionMissing:
            return u"not taken: no companion " + Quoted(name.detail);
    }
    return {};
}

// The report's lines: the only line ends in the report are the ones put here, whatever the texts
// of a line hold.
class TextOut {
public:
    // Each indent level is two spaces, so level 3 starts at column 6. The indent must not be
    // negative, because the cast would turn it into a huge count. The text is escaped before the
    // line end is added; a line feed inside a file name therefore prints as \x0A, and the real one
    // stays intact.
    void Line(int indent, std::u16string_view text) {
        text_.append(static_cast<std::size_t>(indent) * 2, u' ');
        text_ += EscapeControls(text);
        text_.push_back(u'\n');
    }
    // Moves the text out, so call it once, after the last Line. MatchText starts a new TextOut for
    // each further section for that reason.
    std::u16string Take() { return std::move(text_); }

private:
    std::u16string text_;
};

// The three parts are independent, and a report with none of them adds no line. Damaged values and
// an unknown language are told even when no policy holds anything back, since the agent passes
// over them.
void PolicyLines(TextOut& out, const PolicyReport& report, bool device) {
    if (report.heldBy) {
        std::u16string why =
            u"Policy: " + Where(*report.heldBy) + u" = " + DecimalText(report.heldBy->number);
        // The drive type explains the decision only for this one value, so it is left out for any
        // other policy that holds the start back.
        if (report.heldBy->name == policy::kNoDriveTypeAutoRun) {
            why += u" switches off drives of type " + DecimalText(report.driveType);
        }
        why += device ? u": nothing starts by itself for this device."
                      : u": nothing starts by itself for this medium.";
        out.Line(0, why);
    }
    for (const policy::Reading& damaged : report.damaged) {
        out.Line(0, u"Policy value " + Where(damaged) +
                        u" is of a type or size the policy does not take: ignored.");
    }
    if (report.ignoredLanguage) {
        out.Line(0, u"Policy value " + Where(*report.ignoredLanguage) + u" names " +
                        Quoted(report.ignoredLanguage->text) +
                        u", which is no language of the agent: ignored.");
    }
}

// looked is the entry's active flag: in a switched-off entry an element that is on still shows as
// on, but not searched, which keeps it apart from an element that is itself switched off.
void FileElements(TextOut& out, const EntryTrace& entry, bool looked) {
    for (std::size_t i = 0; i < entry.files.size(); ++i) {
        const ElementTrace& element = entry.files[i];
        // The index counts loaded elements. If the load dropped the first stored element, the
        // second appears here as Files[0], while LintText calls it stored element 1.
        const std::u16string head = u"Files[" + DecimalText(static_cast<std::int64_t>(i)) + u"] " +
                                    Quoted(element.text) + u": ";
        if (!element.on) {
            out.Line(2, head + u"switched off");
            continue;
        }
        if (!looked) {
            out.Line(2, head + u"on, not searched");
            continue;
        }
        out.Line(2, head + u"on");
        for (const AlternativeTrace& alternative : element.alternatives) {
            // The continue statements inside this switch go on to the next alternative of the
            // loop; only a searched one leaves by break and reaches the lines below, where
            // companion, error and names have a meaning.
            switch (alternative.state) {
                case AlternativeTrace::State::kAbandoned:
                    out.Line(3, u"not searched: " + Quoted(alternative.pattern) +
                                    u" (an earlier alternative found a file)");
                    continue;
                case AlternativeTrace::State::kNeverSearched:
                    out.Line(3, u"never searched: " + Quoted(alternative.pattern) +
                                    u" (a last alternative of one character)");
                    continue;
                case AlternativeTrace::State::kSearched:
                    break;
            }
            std::u16string line = u"searched " + Quoted(alternative.pattern);
            if (!alternative.companion.empty()) {
                line += u" with companion " + Quoted(alternative.companion);
            }
            // With no names the reason stands on the same line; otherwise each name gets its own
            // line below with its verdict, and the error is not shown.
            if (alternative.names.empty()) {
                line += u": " + SearchError(alternative.error);
            }
            out.Line(3, line);
            for (const NameTrace& name : alternative.names) {
                out.Line(4, Quoted(name.name) + u": " + NameWords(name));
            }
        }
    }
}

// device is null when the entry is switched off or the trace holds no device. The hints about the
// device's key are then left out, and only the recorded state of each element is told.
void DevElements(TextOut& out, const EntryTrace& entry, const DeviceTrace* device) {
    for (std::size_t i = 0; i < entry.devs.size(); ++i) {
        const ElementTrace& element = entry.devs[i];
        std::u16string line = u"Devs[" + DecimalText(static_cast<std::int64_t>(i)) + u"] " +
                              Quoted(element.text) + u": ";
        // Skips the three characters of the "<1>" or "<0>" prefix, so "<1>298" leaves "298". A
        // text of three characters or fewer gives an empty body, which also keeps substr within
        // range.
        const std::u16string_view body =
            element.text.size() > 3 ? std::u16string_view(element.text).substr(3) : u"";
        // A comparison of whole texts, made here because a switched-off element carries no result
        // of its own. It tells the reader that switching this element on would make it name the
        // device.
        const bool wouldName = device != nullptr && device->key && body == *device->key;
        if (!element.on) {
            line += wouldName ? u"switched off (it would name this device)" : u"switched off";
        } else if (!element.namesDevice) {
            line += u"on, not compared";
        } else {
            line += *element.namesDevice ? u"names this device" : u"does not name this device";
            // Finds the first character that is not a zero. For "0298" and the device key "298"
            // this is position 1, the rest equals the key, and the hint is added. Position 0 means
            // there is no leading zero. An empty or all-zero body gives npos, which has to be
            // ruled out before substr, as that throws for a position past the end.
            const std::size_t digit = body.find_first_not_of(u'0');
            if (!*element.namesDevice && device != nullptr && device->key && digit != 0 &&
                digit != std::u16string_view::npos && body.substr(digit) == *device->key) {
                line += u" (keys are compared as text: the leading zero counts)";
            }
        }
        out.Line(2, line);
    }
}

// Shows only the lists that matter to the mode: device keys for a device, file specifications for
// a medium. A switched-off entry is still listed with its elements, so that the reader sees why it
// claims nothing.
void Entries(TextOut& out, const MatchReport& report) {
    const bool device = report.mode == Mode::kDevice;
    const DeviceTrace* trace = report.trace.device ? &*report.trace.device : nullptr;
    for (std::size_t i = 0; i < report.trace.entries.size(); ++i) {
        const EntryTrace& entry = report.trace.entries[i];
        // origins runs parallel to the entries by index; the bounds check keeps a shorter list
        // from being read past its end.
        const Origin origin = i < report.origins.size() ? report.origins[i] : Origin::kMachine;
        out.Line(0, u"");
        out.Line(0,
                 u"Entry " + Quoted(entry.key) + u" (" + entry.name + u"), " + OriginWords(origin) +
                     u", " +
                     (entry.active ? u"switched on" : u"switched off: the agent passes it over"));
        out.Line(1, u"Prog: " + entry.prog);
        if (device) {
            if (entry.devs.empty()) {
                out.Line(1, u"no device keys");
            }
            // Passing null for a switched-off entry suppresses the remark that an element would
            // name this device, since switching on the element alone would not make the entry
            // count.
            DevElements(out, entry, entry.active ? trace : nullptr);
        } else {
            if (entry.files.empty()) {
                out.Line(1, u"no file specifications");
            }
            FileElements(out, entry, entry.active);
        }
    }
}

}  // namespace

namespace {

// Characters that show nothing themselves but change what the characters around them look like:
// the line and paragraph separators, the bidirectional marks, embeddings, overrides and isolates
// (a file name could show its ".exe" as ".jpg" backwards), and the zero-width ones (two names
// that look the same would be different).
bool IsInvisibleFormat(char16_t c) {
    // The test sees single UTF-16 units. Surrogates fall in none of these ranges, so characters
    // above U+FFFF pass through unchanged.
    return c == 0x2028 || c == 0x2029 ||  // line and paragraph separator
           c == 0x200E || c == 0x200F ||
           c == 0x061C ||                   // left-to-right, right-to-left, Arabic mark
           (c >= 0x202A && c <= 0x202E) ||  // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069) ||  // isolates
           (c >= 0x200B && c <= 0x200D) ||  // zero-width space, non-joiner, joiner
           c == 0x2060 || c == 0xFEFF;      // word joiner, zero-width no-break space
}

}  // namespace

std::u16string EscapeControls(std::u16string_view text) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string escaped;
    escaped.reserve(text.size());
    for (const char16_t c : text) {
        // Covers the control characters below the blank, DEL and the range up to 0x9F. None
        // exceeds 0xFF, so two hex digits are enough: 0x0A gives 0 and A.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            escaped += u"\\x";
            escaped.push_back(kHex[(c >> 4) & 0xF]);
            escaped.push_back(kHex[c & 0xF]);
        } else if (IsInvisibleFormat(c)) {
            escaped += u"\\u";
            escaped += Hex4(c);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

// to_string yields only digits and a minus sign, all ASCII, so widening each char to char16_t
// gives the right text.
std::u16string DecimalText(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Goes from the highest four bits to the lowest and keeps leading zeros: 0x04E8 gives 0, 4, E, 8.
// Vendor and product numbers thus always have four digits.
std::u16string Hex4(std::uint16_t value) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string text;
    for (int shift = 12; shift >= 0; shift -= 4) {
        text.push_back(kHex[(value >> shift) & 0xF]);
    }
    return text;
}

// Short fixed names, where NameWords gives a phrase with the detail in it. A value outside the
// enumeration gets the name of NameTrace's default verdict.
std::u16string_view VerdictName(NameTrace::Verdict verdict) {
    switch (verdict) {
        case NameTrace::Verdict::kTaken:
            return u"taken";
        case NameTrace::Verdict::kReplaced:
            return u"replaced";
        case NameTrace::Verdict::kExtensionDiffers:
            return u"extension-differs";
        case NameTrace::Verdict::kExtensionCase:
            return u"extension-case";
        case NameTrace::Verdict::kCompanionMissing:
            return u"companion-missing";
    }
    return u"taken";
}

std::u16string_view AlternativeStateName(AlternativeTrace::State state) {
    switch (state) {
        case AlternativeTrace::State::kSearched:
            return u"searched";
        case AlternativeTrace::State::kAbandoned:
            return u"abandoned";
        case AlternativeTrace::State::kNeverSearched:
            return u"never-searched";
    }
    return u"searched";
}

// Builds the report in three pieces, joined in the order head, entries, tail. The tail runs from
// the subkeys left out through candidates, decision and remembered choices to the policies.
std::u16string MatchText(const MatchReport& report) {
    TextOut out;
    const DeviceTrace* device = report.trace.device ? &*report.trace.device : nullptr;
    if (report.mode == Mode::kDevice) {
        out.Line(0, u"Device " + report.target);
        // Identity and key are tested separately, here and below, because each can be absent on
        // its own; the key's absence is what keeps entries from claiming the device.
        if (device == nullptr || !device->obtained) {
            out.Line(1,
                     u"identity: none (the driver does not know it and the path names no "
                     u"VID_ and PID_)");
        } else {
            out.Line(1, u"identity: vendor 0x" + Hex4(device->identity.vendor) + u", product 0x" +
                            Hex4(device->identity.product) +
                            (device->identity.fromDriver
                                 ? u", read through the driver, text " +
                                       Quoted(device->identity.deviceText)
                                 : std::u16string(u", read from the path (the driver does not "
                                                  u"know the device; no device text)")));
        }
        out.Line(1, device != nullptr && device->key
                        ? u"device key: " + *device->key
                        : std::u16string(u"device key: none, so no entry can claim it"));
    } else {
        out.Line(0, u"Medium " + report.target);
    }
    const std::size_t count = report.trace.entries.size();
    out.Line(1, DecimalText(static_cast<std::int64_t>(count)) +
                    (count == 1 ? u" entry" : u" entries, in the order the agent loads them"));
    std::u16string text = out.Take();
    TextOut body;
    Entries(body, report);
    text += body.Take();

    TextOut tail;
    // These subkeys give no entry and so are absent from the list above; without these lines a
    // reader looking for one of them would find no trace of it.
    for (const LintFinding& ignored : report.ignored) {
        tail.Line(0, u"");
        tail.Line(0, u"Subkey " + Quoted(ignored.key) + u" of the " +
                         std::u16string(PartName(ignored.part)) + u" part: " + ignored.message);
    }
    tail.Line(0, u"");
    tail.Line(0,
              u"Candidates: " + DecimalText(static_cast<std::int64_t>(report.candidates.size())));
    for (const CandidateReport& candidate : report.candidates) {
        tail.Line(1, Quoted(candidate.key) + u" (" + candidate.name + u"): " + candidate.found);
        // The length counts UTF-16 units, so a character above U+FFFF counts as two.
        tail.Line(2, u"command: " + candidate.command + u" (" +
                         DecimalText(static_cast<std::int64_t>(candidate.command.size())) +
                         u" characters)");
        if (!candidate.handedOver) {
            tail.Line(2, u"too long: more than " +
                             DecimalText(static_cast<std::int64_t>(launch::kLongestCommand)) +
                             u" characters are not handed over; the application starts but "
                             u"receives nothing");
        }
    }
    switch (report.decision) {
        case Decision::kNone:
            tail.Line(0, u"Nothing claims it: the agent does nothing.");
            break;
        case Decision::kLaunchAtOnce:
            tail.Line(0, u"One candidate: the agent starts or activates it at once.");
            break;
        case Decision::kChooser:
            tail.Line(0, u"Several candidates: the agent shows its window and the user picks one.");
            break;
        case Decision::kRemembered:
            // The empty texts stand in when no remembered choice is present, because reading an
            // empty optional is undefined behaviour.
            tail.Line(0, u"Several candidates, and the user's remembered choice " +
                             Quoted(report.remembered ? report.remembered->id : u"") +
                             u" (\"always use this program\") names " +
                             Quoted(report.remembered ? report.remembered->start : u"") +
                             u": the agent starts or activates it at once, without its window.");
            break;
        case Decision::kHeldBack:
            tail.Line(0,
                      u"Held back by a policy: the agent starts nothing and shows no window by "
                      u"itself; the user starts a candidate with \"Bring to front\" in its menu.");
            // Under a policy a remembered choice may or may not exist. It is mentioned so that the
            // reader does not expect it to override the policy.
            if (report.remembered) {
                tail.Line(1, u"The user's remembered choice " + Quoted(report.remembered->id) +
                                 u" names " + Quoted(report.remembered->start) +
                                 u", which does not start by itself either.");
            }
            break;
    }
    // Stale and damaged choices are listed whatever the decision was. A stale one could be read,
    // so its start is shown and the agent drops it; a damaged one is shown by its id only and is
    // merely ignored.
    for (const ChoiceReport& choice : report.staleChoices) {
        tail.Line(1, u"Remembered choice " + Quoted(choice.id) + u" for " + Quoted(choice.start) +
                         u" is stale (" + choice.note + u"): the agent drops it at this event.");
    }
    for (const ChoiceReport& choice : report.damagedChoices) {
        tail.Line(1, u"Remembered choice " + Quoted(choice.id) + u" cannot be read: " +
                         choice.note + u"; the agent ignores it.");
    }
    PolicyLines(tail, report.policies, report.mode == Mode::kDevice);
    return text + tail.Take();
}

std::u16string LintText(const LintReport& report) {
    TextOut out;
    out.Line(0, DecimalText(report.subkeysChecked) + u" subkeys checked, " +
                    DecimalText(static_cast<std::int64_t>(report.findings.size())) + u" findings");
    for (const LintFinding& finding : report.findings) {
        // The place is built from the outside in: part, key, then the value if there is one, then
        // the element. An element position is shown only together with its value, as it means
        // nothing without the list it counts in.
        std::u16string where = std::u16string(PartName(finding.part)) + u" " + Quoted(finding.key);
        if (!finding.value.empty()) {
            where += u" " + finding.value;
            if (finding.element) {
                // Counted in the stored text, where dropped elements still stand.
                where += u", stored element " + DecimalText(*finding.element);
            }
        }
        out.Line(0, u"");
        out.Line(0, std::u16string(LintCodeName(finding.code)) + u": " + where);
        // A finding without a text of its own, such as one about a whole subkey, goes straight to
        // its message instead of showing empty quotes.
        if (!finding.text.empty()) {
            out.Line(1, Quoted(finding.text));
        }
        out.Line(1, finding.message);
    }
    return out.Take();
}

}  // namespace check
