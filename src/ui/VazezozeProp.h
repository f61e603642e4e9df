#pragma once
// The properties dialog: the user switches launcher entries, their file specifications and
// device keys on and off, picks the language of the user interface and the automatic start.
//
// The dialog works on its own copy of the entries, so that a reload of the agent's configuration
// (a medium or device arriving while the dialog is open) cannot take the user's switches from
// under it. OK hands the copy to the configuration's owner, which saves it; Cancel throws it away.
// Once the agent has ended (Exit while a box of the OK is open), the OK writes nothing more.
#include <cstdint>
#include <string>
#include <vector>

#include "config/Configuration.h"
#include "config/VazezozeData.h"
#include "lang/LanguageResources.h"
#include "platform/check_list.h"
#include "platform/combo_box.h"
#include "platform/dialog.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/text_loader.h"
#include "profile/AppProfile.h"
#include "profile/AutorunSetting.h"
#include "ui/CheckListBox.h"

// What the dialog works through.
struct VazezozePropPorts {
    platform::IDialog& dialog;
    platform::ICheckList& entryList;     // control 1001
    platform::ICheckList& fileList;      // control 1002
    platform::ICheckList& deviceList;    // control 1003
    platform::IComboBox& languageCombo;  // control 1557
    IConfigurationSaver& saver;          // where OK saves the entries
    CAppProfile& profile;                // language catalogue and selection
    IAutorunSetting& autorun;
    platform::ITextLoader& texts;
    platform::IMessageBox& messageBox;
};

class CVazezozeProp {
public:
    static constexpr std::uint32_t kTemplateId = 103;
    static constexpr int kEntryListId = 1001;
    static constexpr int kFileListId = 1002;
    static constexpr int kDeviceListId = 1003;
    static constexpr int kAutorunId = 1008;
    static constexpr int kLanguageComboId = 1557;
    static constexpr int kAskAgainId = ID_ASK_AGAIN;
    static constexpr std::uint32_t kAskAgainConfirmText = IDS_ASK_AGAIN_CONFIRM;
    static constexpr int kLockedNoteId = IDC_LOCKED_NOTE;
    static constexpr std::uint32_t kAutorunOnFailedText = 10000;
    static constexpr std::uint32_t kAutorunOffFailedText = 10001;
    // %s: the names of the entries that were not saved, one a line.
    static constexpr std::uint32_t kSaveFailedText = IDS_SAVE_FAILED;

    // Takes a copy of the entries of `config`; the caller's configuration is never touched.
    CVazezozeProp(const CVazezozeData& config, VazezozePropPorts ports);
    CVazezozeProp(const CVazezozeProp&) = delete;
    CVazezozeProp& operator=(const CVazezozeProp&) = delete;

    // --- Handlers, called by the dialog procedure. ---

    // After the system's dialog initialisation; true: the system sets the focus.
    bool OnInitDialog();
    void OnEntrySelChange();
    // The check box of `line` changed in the list.
    void OnEntryCheckChange(int line);
    void OnFileCheckChange(int line);
    void OnDeviceCheckChange(int line);
    // "Ask me again": after the user's yes, every remembered choice is forgotten at once.
    void OnAskAgain();
    void OnOK();
    void OnCancel();

    // The dialog's copy of the entries.
    const CVazezozeDataArray& Entries() const { return entries_; }
    // An administrator locked the settings when the dialog opened: it shows them and changes
    // none. The lists stay enabled so that every entry's files and devices can be looked at, but
    // a box changed in them is put back at once; the language and the automatic start are
    // disabled, a line says why, and OK closes without writing anything.
    bool Locked() const { return locked_; }

    CCheckListBox entryList;
    CCheckListBox fileList;
    CCheckListBox deviceList;

private:
    // The number of catalogue entries, capped as the catalogue refresh caps it.
    std::uint32_t LanguageCount() const;
    std::u16string CatalogueValue(std::u16string_view name, std::uint32_t index) const;
    void ReportUnsaved(const std::vector<std::u16string>& names);
    void StoreAutorun();
    void StoreLanguage();
    // The entry of the selected line of the entry list; null without a selection.
    CVazezozeDataItem* SelectedEntry();

    VazezozePropPorts ports_;
    CVazezozeDataArray entries_;
    bool locked_ = false;
};
