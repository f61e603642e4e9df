/*
 * Checks a dialog template for keyboard and screen reader use and returns its findings as text, an
 * empty list meaning none. Three independent passes over the controls look for shared access keys,
 * for missing names or labels, and for a Tab order that differs from the expected one. The order
 * of dialog.controls matters: it pairs labels with lists and gives the Tab order.
 */
#include "lang/DialogChecks.h"

#include <map>

#include "lang/AccessKeys.h"

namespace {

std::u16string Number(int value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Control(const TemplateDescription& dialog, const TemplateControl& control) {
    return dialog.name + u": control " + Number(control.id) + u" \"" + control.text + u"\"";
}

// A label with noPrefix shows its ampersands as they are, so they claim no key; the text of lists
// and pictures is not searched either.
bool TakesAccessKey(const TemplateControl& control) {
    return !(control.kind == TemplateControlKind::kLabel && control.noPrefix) &&
           control.kind != TemplateControlKind::kList &&
           control.kind != TemplateControlKind::kPicture;
}

}  // namespace

std::vector<std::u16string> CheckTemplate(const TemplateDescription& dialog,
                                          const std::vector<int>& tabOrder) {
    std::vector<std::u16string> findings;

    std::map<char16_t, const TemplateControl*> keys;
    for (const TemplateControl& control : dialog.controls) {
        const char16_t key = TakesAccessKey(control) ? AccessKeyOf(control.text) : 0;
        if (key == 0) {
            continue;
        }
        // emplace() keeps the first holder of a key. If controls 1, 2 and 3 share S, there are two
        // findings, and both name control 1.
        const auto [at, inserted] = keys.emplace(key, &control);
        if (!inserted) {
            findings.push_back(Control(dialog, control) + u" has the access key " +
                               std::u16string(1, key) + u" of control " + Number(at->second->id));
        }
    }

    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
        const TemplateControl& control = dialog.controls[i];
        switch (control.kind) {
            case TemplateControlKind::kList: {
                // Only the control directly before the list counts; anything in between, even a
                // hidden control, makes the list unlabelled.
                const TemplateControl* label = i > 0 ? &dialog.controls[i - 1] : nullptr;
                if (label == nullptr || label->kind != TemplateControlKind::kLabel ||
                    WithoutAccessKeyMarks(label->text).empty() || !label->visible) {
                    findings.push_back(Control(dialog, control) + u" has no label before it");
                } else if (label->noPrefix || AccessKeyOf(label->text) == 0) {
                    findings.push_back(Control(dialog, control) +
                                       u" has a label without an access key");
                }
                break;
            }
            case TemplateControlKind::kButton:
            case TemplateControlKind::kCheckBox:
            case TemplateControlKind::kPicture:
                if (WithoutAccessKeyMarks(control.text).empty()) {
                    findings.push_back(Control(dialog, control) + u" has no name");
                }
                break;
            default:
                break;
        }
    }

    std::vector<int> visited;
    for (const TemplateControl& control : dialog.controls) {
        if (control.tabStop && control.visible) {
            visited.push_back(control.id);
        }
    }
    // The comparison covers order as well as content, so the right ids in another sequence are
    // reported too.
    if (visited != tabOrder) {
        std::u16string order;
        for (int id : visited) {
            order += (order.empty() ? u"" : u", ") + Number(id);
        }
        findings.push_back(dialog.name + u": Tab visits " + order);
    }
    return findings;
}
