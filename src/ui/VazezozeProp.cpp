#include "ui/VazezozeProp.h"

#include <algorithm>

#include <optional>

#include "combib/kvcom/KVNUM_T.h"
#include "config/Policies.h"
#include "lang/LanguageCatalogue.h"
#include "lang/Product.h"

namespace {

constexpr char16_t kUnknown[] = u"???";

// Module names are file names: letter case does not count, as on the file system.
char16_t Fold(char16_t c) {
    // Lower case sits 0x20 above upper case in both ranges: 0xE9 becomes 0xC9. The division sign
    // 0xF7 lies inside the second range but is no letter, and 0xFF is left out because its capital
    // is not 0x20 below it.
    if ((c >= u'a' && c <= u'z') || (c >= 0x00E0 && c <= 0x00FE && c != 0x00F7)) {
        return static_cast<char16_t>(c - 0x20);
    }
    return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // The size test comes first because std::equal takes the length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

// Builds the key of one catalogue entry: "Name" and 3 give "Name3". The digits are ASCII, so
// widening each char is exact.
std::u16string Numbered(std::u16string_view name, std::uint32_t index) {
    std::u16string text(name);
    for (char c : std::to_string(index)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

}  // namespace

// The list members are declared before ports_ and so are built first; they must take their
// controls from the parameter, not from ports_. The ports are references, so what they refer to
// must outlive this object.
CVazezozeProp::CVazezozeProp(const CVazezozeData& config, VazezozePropPorts ports)
    : entryList(ports.entryList),
      fileList(ports.fileList),
      deviceList(ports.deviceList),
      ports_(ports) {
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        entries_.AddCopy(config.entries.GetAt(i));
    }
}

std::uint32_t CVazezozeProp::LanguageCount() const {
    // A damaged count must not keep the dialog filling lines for hours.
    return std::min(ports_.profile.GetInt(catalogue::kCatalogueSection, catalogue::kCount, 0),
                    catalogue::kMaxConvertedEntries);
}

std::u16string CVazezozeProp::CatalogueValue(std::u16string_view name, std::uint32_t index) const {
    return ports_.profile.GetString(catalogue::kCatalogueSection, Numbered(name, index), kUnknown);
}

bool CVazezozeProp::OnInitDialog() {
    // The administrator's word as it stands at this opening.
    platform::IRegistry& registry = ports_.profile.Registry();
    locked_ = policy::SettingsLocked(registry).has_value();
    const std::u16string forcedLanguage = ForcedLanguageModule(registry);
    const std::optional<bool> forcedAutorun = policy::ForcedAutomaticStart(registry);

    const std::u16string selected =
        forcedLanguage.empty()
            ? ports_.profile.GetString(catalogue::kSelectionSection, catalogue::kDll, kUnknown)
            : forcedLanguage;
    const std::uint32_t count = LanguageCount();
    int selectedLine = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        ports_.languageCombo.AddLine(CatalogueValue(catalogue::kName, i));
        if (EqualsIgnoringCase(CatalogueValue(catalogue::kDll, i), selected)) {
            selectedLine = static_cast<int>(i);  // the last one that names it wins
        }
    }
    ports_.languageCombo.SetSelection(selectedLine);

    const bool autorunOn = forcedAutorun ? *forcedAutorun : ports_.autorun.GetAutorunSetting() != 0;
    ports_.dialog.CheckButton(kAutorunId,
                              autorunOn ? platform::bst::kChecked : platform::bst::kUnchecked);
    // What an administrator decides the user cannot change, and a disabled control is not
    // stored by OK.
    if (locked_ || !forcedLanguage.empty()) {
        ports_.dialog.EnableItem(kLanguageComboId, false);
    }
    if (locked_ || forcedAutorun) {
        ports_.dialog.EnableItem(kAutorunId, false);
    }
    ports_.dialog.ShowItem(kLockedNoteId, locked_);

    for (int i = 0; i < entries_.GetCount(); ++i) {
        const CVazezozeDataItem& entry = entries_.GetAt(i);
        const int line = entryList.AddString(entry.name);
        if (line >= 0) {
            entryList.SetOn(line, entry.active);
        }
    }
    entryList.SetCurSel(-1);
    fileList.SetCurSel(-1);
    deviceList.SetCurSel(-1);
    // A module without the button has nothing to enable; a locked dialog forgets nothing.
    ports_.dialog.EnableItem(kAskAgainId, !locked_ && ports_.saver.HasRememberedChoices());
    return true;
}

void CVazezozeProp::OnAskAgain() {
    if (locked_ || ports_.saver.Ended() || !ports_.dialog.IsItemEnabled(kAskAgainId)) {
        return;
    }
    const int answer =
        ports_.messageBox.Show(ports_.texts.LoadText(kAskAgainConfirmText), product::kTitle,
                               platform::mbstyle::kYesNo | platform::mbstyle::kIconQuestion |
                                   platform::mbstyle::kDefaultButton2);
    if (answer == platform::mbanswer::kYes) {
        ports_.saver.ForgetRememberedChoices();
    }
    ports_.dialog.EnableItem(kAskAgainId, !locked_ && ports_.saver.HasRememberedChoices());
}

CVazezozeDataItem* CVazezozeProp::SelectedEntry() {
    const int line = entryList.GetCurSel();
    if (line < 0 || line >= entries_.GetCount()) {
        return nullptr;
    }
    // Points into entries_, so a change made through it is part of what OnOK saves.
    return &entries_.GetAt(line);
}

void CVazezozeProp::OnEntrySelChange() {
    // Both lists are cleared before the selection is looked up, so losing the selection leaves no
    // lines of the previous entry behind.
    fileList.ResetContent();
    deviceList.ResetContent();
    CVazezozeDataItem* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    // The lines show the elements as stored, flag prefix included.
    for (int i = 0; i < static_cast<int>(entry->files.size()); ++i) {
        const int line = fileList.AddString(entry->files[i]);
        if (line >= 0) {
            fileList.SetOn(line, entry->IsFileOn(i));
        }
    }
    for (int i = 0; i < static_cast<int>(entry->devs.size()); ++i) {
        const int line = deviceList.AddString(entry->devs[i]);
        if (line >= 0) {
            deviceList.SetOn(line, entry->IsDevOn(i));
        }
    }
}

void CVazezozeProp::OnEntryCheckChange(int line) {
    if (line < 0 || line >= entries_.GetCount()) {
        return;
    }
    if (locked_) {
        entryList.SetOn(line, entries_.GetAt(line).active);
        return;
    }
    entries_.GetAt(line).active = entryList.IsOn(line);
}

void CVazezozeProp::OnFileCheckChange(int line) {
    // The line's text keeps the prefix it was filled with; only the box shows the new state.
    if (CVazezozeDataItem* entry = SelectedEntry()) {
        if (line < 0 || line >= static_cast<int>(entry->files.size())) {
            return;
        }
        if (locked_) {
            fileList.SetOn(line, entry->IsFileOn(line));
            return;
        }
        entry->SetFileOn(line, fileList.IsOn(line));
    }
}

void CVazezozeProp::OnDeviceCheckChange(int line) {
    if (CVazezozeDataItem* entry = SelectedEntry()) {
        if (line < 0 || line >= static_cast<int>(entry->devs.size())) {
            return;
        }
        if (locked_) {
            deviceList.SetOn(line, entry->IsDevOn(line));
            return;
        }
        entry->SetDevOn(line, deviceList.IsOn(line));
    }
}

void CVazezozeProp::OnOK() {
    if (locked_) {
        // Nothing is written: not the entries, not the language, not the automatic start.
        ports_.dialog.EndDialog(platform::dlgresult::kOk);
        return;
    }
    const std::vector<std::u16string> unsaved = ports_.saver.SaveEntries(entries_);
    ports_.dialog.EndDialog(platform::dlgresult::kOk);
    // Each box runs the main window's messages meanwhile, Exit among them: what the OK would
    // store after the agent's end stays unwritten.
    ReportUnsaved(unsaved);
    if (ports_.saver.Ended()) {
        return;
    }
    StoreAutorun();
    if (ports_.saver.Ended()) {
        return;
    }
    StoreLanguage();
}

void CVazezozeProp::ReportUnsaved(const std::vector<std::u16string>& names) {
    if (names.empty()) {
        return;
    }
    std::u16string list;
    for (const std::u16string& name : names) {
        // The separator goes in front of every name but the first: A and B give "A\nB", with no
        // line break at the end.
        list += (list.empty() ? u"" : u"\n") + name;
    }
    ports_.messageBox.Show(kvcom::FormatWithOneString(ports_.texts.LoadText(kSaveFailedText), list),
                           product::kTitle,
                           platform::mbstyle::kOk | platform::mbstyle::kIconExclamation);
}

void CVazezozeProp::StoreAutorun() {
    // A template may disable the box (a machine whose administrator decides); then it is left.
    if (!ports_.dialog.IsItemEnabled(kAutorunId)) {
        return;
    }
    // A state other than checked counts as off.
    const bool on = ports_.dialog.IsButtonChecked(kAutorunId) == platform::bst::kChecked;
    if (!ports_.autorun.SetAutorunSetting(on ? 1 : 0)) {
        ports_.messageBox.Show(
            ports_.texts.LoadText(on ? kAutorunOnFailedText : kAutorunOffFailedText),
            product::kTitle, platform::mbstyle::kOk | platform::mbstyle::kIconExclamation);
    }
}

void CVazezozeProp::StoreLanguage() {
    // A forced language is the administrator's: the user's own choice stays as it was.
    if (!ports_.dialog.IsItemEnabled(kLanguageComboId)) {
        return;
    }
    const int line = ports_.languageCombo.GetSelection();
    // Without a line (an empty catalogue) there is nothing to select; placeholders must not
    // become the language of the next start.
    if (line < 0) {
        return;
    }
    const auto index = static_cast<std::uint32_t>(line);
    for (const char16_t* name :
         {catalogue::kName, catalogue::kDll, catalogue::kHelp, catalogue::kGuid}) {
        ports_.profile.WriteString(catalogue::kSelectionSection, name, CatalogueValue(name, index));
    }
}

void CVazezozeProp::OnCancel() {
    // The copy goes with the dialog: nothing to reload, nothing written.
    ports_.dialog.EndDialog(platform::dlgresult::kCancel);
}
