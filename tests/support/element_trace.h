/*
 * Flattens the trace of one element into UTF-16 lines, so that a whole result can be compared with
 * a literal list. Lines follow the order of the trace: an optional marker for an element that is
 * off, then its alternatives, with a searched one followed directly by the names it found.
 */
#pragma once
// What the check tool's trace tells about one element of an entry, one line per alternative and
// per name found, in a form that a table of cases can spell out.
#include <string>
#include <vector>

#include "check/MatchTrace.h"

inline std::vector<std::u16string> ElementLines(const check::ElementTrace& element) {
    using check::AlternativeTrace;
    using check::NameTrace;
    auto number = [](std::int64_t n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    };
    std::vector<std::u16string> lines;
    // The marker doesn't end the listing: alternatives of an element that is off still follow it.
    if (!element.on) {
        lines.push_back(u"off");
    }
    for (const AlternativeTrace& alternative : element.alternatives) {
        switch (alternative.state) {
            case AlternativeTrace::State::kAbandoned:
                lines.push_back(u"abandoned " + alternative.pattern);
                // Goes on with the next alternative, not just out of the switch, so its names are
                // not listed.
                continue;
            case AlternativeTrace::State::kNeverSearched:
                lines.push_back(u"never " + alternative.pattern);
                continue;
            case AlternativeTrace::State::kSearched:
                break;
        }
        std::u16string line = u"search " + alternative.pattern;
        if (!alternative.companion.empty()) {
            line += u" & " + alternative.companion;
        }
        if (alternative.names.empty()) {
            line += u" nothing " + number(alternative.error);
        }
        lines.push_back(line);
        for (const NameTrace& name : alternative.names) {
            // Indexed by the numeric value of the verdict, so the strings must keep the
            // enumerators' order; value 2 gives "differs".
            static const char16_t* const kVerdicts[] = {u"taken", u"replaced", u"differs", u"case",
                                                        u"companion"};
            std::u16string text = name.name + u" " + kVerdicts[static_cast<int>(name.verdict)];
            if (!name.detail.empty()) {
                text += u" " + name.detail;
            }
            lines.push_back(text);
        }
    }
    return lines;
}
