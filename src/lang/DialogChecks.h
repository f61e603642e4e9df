#pragma once
// What a dialog template of a language module must give keyboard and screen-reader users: every
// control that takes input has a name (a label right before it in the template, or its own
// text), the access keys of one dialog (or one menu) differ, and Tab visits the controls in the
// order the dialog is read. The checks work on a description of the template, so that every
// language module can be held to them.
#include <string>
#include <vector>

enum class TemplateControlKind {
    kLabel,     // static text
    kButton,    // push button
    kCheckBox,  // check box or radio button: named by its own text
    kList,      // list box, list view, combo box: named by the label before it
    kPicture,   // a drawn picture that is not input (its text names it)
    kOther,
};

struct TemplateControl {
    TemplateControlKind kind = TemplateControlKind::kOther;
    int id = -1;
    std::u16string text;
    bool tabStop = false;
    bool visible = true;
    bool noPrefix = false;  // a static text whose "&" is shown as such
};

// One dialog or one menu, its controls (items) in template order.
struct TemplateDescription {
    std::u16string name;
    std::vector<TemplateControl> controls;
};

// The findings of the checks, one readable sentence each; none when all hold.
//  - access keys: no two controls (items) of the template share one;
//  - names: a list has a label with text and an access key right before it in the template
//    (Windows names it by that label, and Alt with the label's key moves to it); buttons, check
//    boxes and pictures have a text of their own;
//  - tab order: the visible controls with a tab stop, in template order, are `tabOrder`.
std::vector<std::u16string> CheckTemplate(const TemplateDescription& dialog,
                                          const std::vector<int>& tabOrder);
