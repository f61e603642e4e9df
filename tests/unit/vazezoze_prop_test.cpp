/*
 * Checks the settings dialog CVazezozeProp against fakes of its controls, message box, text loader
 * and registry, from OnInitDialog to OK or Cancel. The fixture writes entries and a language
 * catalogue into a registry in memory, loads mainConfig from it and hands the dialog that data
 * together with its ports. A test then puts a state into the fakes, calls the dialog's handlers by
 * hand as the window messages would, and compares the registry, the fakes and the dialog's own
 * entries. Setup has to come before opening, because the dialog fills its controls when it is
 * initialised.
 */
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "config/Configuration.h"
#include "config/Policies.h"
#include "config/RememberedChoices.h"
#include "fw_identity.h"
#include "lang/LanguageCatalogue.h"
#include "lang/Product.h"
#include "platform/fake/check_list_fake.h"
#include "platform/fake/combo_box_fake.h"
#include "platform/fake/dialog_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "support/forwarding_registry.h"
#include "support/launcher_entry.h"
#include "support/text.h"
#include "ui/VazezozeProp.h"

using namespace platform;
using Lines = std::vector<std::pair<std::u16string, int>>;

namespace {

// The key is appended as it is, with no separator put between, so kLauncherKey has to bring its
// own.
std::u16string EntryPath(std::u16string_view key) {
    return std::u16string(vazezoze::kLauncherKey) + std::u16string(key);
}

// Counts what reaches the registry as a change, and passes everything on, unless its value
// writes are to fail.
class WatchedRegistry final : public ForwardingRegistry {
public:
    using ForwardingRegistry::ForwardingRegistry;
    Status SetValue(RegHandle key, std::u16string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t size) override {
        // Counted before the refusal, so `changes` is the number of attempts and a failed write
        // counts as well.
        ++changes;
        if (failWrites) {
            return kAccessDenied;
        }
        return ForwardingRegistry::SetValue(key, name, type, data, size);
    }
    // Deletions are counted too, but failWrites does not touch them: only value writes are
    // refused.
    Status DeleteValue(RegHandle key, std::u16string_view name) override {
        ++changes;
        return ForwardingRegistry::DeleteValue(key, name);
    }
    Status DeleteKey(RegHandle parent, std::u16string_view subKey) override {
        ++changes;
        return ForwardingRegistry::DeleteKey(parent, subKey);
    }

    // Opened() sets this back to zero after the initialisation, so a test that uses it counts from
    // the open dialog on. OpenedFor() does not reset it.
    int changes = 0;
    // Stays set until a test clears it, and also hits what goes through `profile`, such as the
    // language selection.
    bool failWrites = false;
};

// Keeps the automatic start in memory. A write is first recorded, then the hook runs, and only
// then is it refused or taken over, so a test can look at the state of everything else at the
// moment the write arrives.
struct FakeAutorun final : IAutorunSetting {
    std::uint32_t GetAutorunSetting() override { return value; }
    bool SetAutorunSetting(int on) override {
        writes.push_back(on);
        if (onWrite) {
            onWrite();
        }
        if (fail) {
            return false;
        }
        // Whatever is not zero is stored as 1; a failed write returns before this and leaves the
        // old value.
        value = on != 0 ? 1 : 0;
        return true;
    }
    std::uint32_t value = 1;
    bool fail = false;
    std::vector<int> writes;
    std::function<void()> onWrite;
};

// The configuration's owner with the user's choices, as the agent core is.
struct ChoiceOwner final : IConfigurationSaver {
    // The configuration is held by reference and has to outlive this object; the remembered
    // choices are its own, kept in the given registry.
    ChoiceOwner(CConfiguration& configuration, IRegistry& registry)
        : config(configuration), choices(registry) {}
    std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) override {
        return config.SaveEntries(edited);
    }
    // The agent never ends here, so an OK is not cut short; EndingSaver below covers the other
    // case.
    bool Ended() const override { return false; }
    bool HasRememberedChoices() override { return choices.Any(); }
    bool ForgetRememberedChoices() override { return choices.ForgetAll(); }
    CConfiguration& config;
    CRememberedChoices choices;
};

}  // namespace

// Holds the dialog and all it works with. The order of the members matters: the registry wraps the
// store, the profile and the configuration take the registry, and the dialog comes last so that it
// is destroyed before the fakes it was given.
class VazezozePropTest : public ::testing::Test {
protected:
    VazezozePropTest() {
        // 10000 is reported when switching the automatic start on fails, 10001 when switching it
        // off fails, and 10025 when entries could not be saved, with their names in place of %s.
        texts.texts = {{10000, u"Autostart an: Fehler"},
                       {10001, u"Autostart aus: Fehler"},
                       {10025, u"Nicht gespeichert:\n%s"}};
        // Two entries, the second switched off, as installers write them.
        Install(kLocalMachine, u"PicView32", u"Picture Viewer", 1,
                u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;", u"<1>298;<0>512;");
        // This one lies in the user's part and has no devices, so the tests cover both roots and a
        // list that has to become empty.
        Install(kCurrentUser, u"Notes", u"Note Taker", 0, u"<0>*.TXT;", u"");
        Catalogue({{u"German", u"prg517u_DEU.dll"},
                   {u"English", u"prg517u_ENU.dll"},
                   {u"French", u"prg517u_FRA.dll"}});
        Select(u"prg517u_DEU.dll");
        // Load comes after the installs, since the dialog is built on what the configuration holds
        // at that moment.
        mainConfig.Load();
    }

    // Writes straight into the store, past the watched registry, so it is neither counted nor
    // refused.
    void Install(RegHandle root, std::u16string_view key, std::u16string_view name,
                 std::uint32_t activ, std::u16string_view files, std::u16string_view devs) {
        PutLauncherEntry(store, root, key,
                         {.name = std::u16string(name),
                          .prog = u"C:\\Tools\\app.exe",
                          .activ = activ,
                          .files = std::u16string(files),
                          .devs = std::u16string(devs)});
    }

    // Writes the count and then the numbered values of each language, for example Name2, DLL2,
    // Hilfe2 and Guid2 for the third. A shorter catalogue does not delete the higher numbers of an
    // earlier one; the count alone says how many are valid.
    void Catalogue(const std::vector<std::pair<std::u16string, std::u16string>>& languages) {
        profile.WriteInt(catalogue::kCatalogueSection, catalogue::kCount,
                         static_cast<std::uint32_t>(languages.size()));
        for (std::size_t i = 0; i < languages.size(); ++i) {
            // The number is a single character, so this helper serves at most ten languages, 0 to
            // 9.
            const std::u16string n(1, static_cast<char16_t>(u'0' + i));
            profile.WriteString(catalogue::kCatalogueSection, u"Name" + n, languages[i].first);
            profile.WriteString(catalogue::kCatalogueSection, u"DLL" + n, languages[i].second);
            profile.WriteString(catalogue::kCatalogueSection, u"Hilfe" + n, u"help" + n + u".pdf");
            profile.WriteString(catalogue::kCatalogueSection, u"Guid" + n, u"guid" + n);
        }
    }

    // Sets only the module of the selection. Name, Hilfe and Guid stay unwritten until an OK
    // stores a language, which lets a test tell the two apart.
    void Select(std::u16string_view dll) {
        profile.WriteString(catalogue::kSelectionSection, catalogue::kDll, dll);
    }

    // The fallback shows that a value was never written, as opposed to written empty.
    std::u16string Selection(std::u16string_view name) {
        return profile.GetString(catalogue::kSelectionSection, name, u"(none)");
    }

    // The members are filled by position. The three lists have the same type, so the compiler
    // would not notice if two of them were swapped.
    VazezozePropPorts Ports() {
        return VazezozePropPorts{dialog,     entries, files,   devices, combo,
                                 mainConfig, profile, autorun, texts,   messages};
    }

    // The dialog as the system runs it: constructed on the main window's configuration, then
    // initialised.
    CVazezozeProp& Opened() {
        // Replaces the dialog of an earlier call, but the fakes keep their state. A test that
        // opens several times has to reset those it compares.
        prop = std::make_unique<CVazezozeProp>(mainConfig.Data(), Ports());
        EXPECT_TRUE(prop->OnInitDialog());
        // Drops what the setup and the initialisation wrote, so that zero later means that the
        // user's actions changed nothing.
        registry.changes = 0;
        return *prop;
    }

    // Opened with `owner` as the configuration's owner, who has the user's choices.
    void OpenedFor(ChoiceOwner& owner) {
        // Takes the fixture's ports over one by one and puts the owner where mainConfig would
        // stand, so saving and the remembered choices go through it.
        VazezozePropPorts ports = Ports();
        prop = std::make_unique<CVazezozeProp>(
            mainConfig.Data(),
            VazezozePropPorts{ports.dialog, ports.entryList, ports.fileList, ports.deviceList,
                              ports.languageCombo, owner, ports.profile, ports.autorun, ports.texts,
                              ports.messageBox});
        EXPECT_TRUE(prop->OnInitDialog());
    }

    // What the user does with the mouse: select a line, or click its check box.
    void SelectEntry(int line) {
        // Setting the selection in the fake notifies nobody, so the handler is called here, as the
        // control's message would do.
        entries.SetSelection(line);
        prop->OnEntrySelChange();
    }
    // Plays a whole click: the box switches the line and reports which one it was, the list
    // selects it, and the dialog's handler is told. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void ClickBox(FakeCheckList& list, CCheckListBox& box, int line,
                  void (CVazezozeProp::*handler)(int)) {
        const int changed = box.OnLeftButtonDown(line, 3, CheckListMetrics{});
        ASSERT_EQ(changed, line);
        list.SetSelection(line);  // the list's own handling of the press
        (prop.get()->*handler)(changed);
    }

    // Looks in the user's part alone. PicView32 is installed for the machine, so it has a value
    // here only once it was saved; Notes has one from the start.
    std::optional<std::uint32_t> StoredActiv(std::u16string_view key) {
        return store.GetDword(kCurrentUser, EntryPath(key), u"Activ");
    }

    // Policies are written here and results read from here directly, without being counted as
    // changes of the dialog.
    FakeRegistry store;
    WatchedRegistry registry{store};
    CAppProfile profile{registry, FW_U16(FW_REGISTRY_COMPANY), FW_U16(FW_PROFILE_NAME)};
    // The configuration's owner: the dialog's OK saves through it.
    CConfiguration mainConfig{registry};
    FakeDialog dialog;
    FakeCheckList entries, files, devices;
    FakeComboBox combo;
    FakeAutorun autorun;
    FakeTextLoader texts;
    FakeMessageBox messages;
    std::unique_ptr<CVazezozeProp> prop;
};

TEST_F(VazezozePropTest, InitialisationListsTheEntriesWithTheirSwitchesAndSelectsNothing) {
    Opened();
    EXPECT_EQ(entries.Lines(), (Lines{{u"Picture Viewer", 1}, {u"Note Taker", 0}}));
    // -1 stands for no selected line, which is also why the file and device lists are still empty.
    EXPECT_EQ(entries.selection, -1);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(devices.Count(), 0);
    EXPECT_EQ(combo.lines, (std::vector<std::u16string>{u"German", u"English", u"French"}));
    EXPECT_EQ(combo.selection, 0);
    EXPECT_EQ(dialog.IsButtonChecked(1008), bst::kChecked);
    EXPECT_FALSE(dialog.endResult);
}

TEST_F(VazezozePropTest, TheLanguageLineIsTheLastWhoseModuleMatchesInAnyLetterCase) {
    struct Case {
        std::u16string selected;
        std::vector<std::pair<std::u16string, std::u16string>> catalogue;
        int line;
    };
    const std::vector<Case> cases = {
        {u"prg517u_enu.DLL",
         {{u"G", u"prg517u_DEU.dll"}, {u"E", u"prg517u_ENU.dll"}, {u"F", u"x"}},
         1},
        {u"a.dll", {{u"A", u"A.DLL"}, {u"B", u"b.dll"}, {u"A2", u"a.Dll"}}, 2},
        {u"none.dll", {{u"G", u"prg517u_DEU.dll"}, {u"E", u"prg517u_ENU.dll"}}, 0},
        {u"\u00e9.dll", {{u"G", u"x"}, {u"E", u"\u00c9.DLL"}}, 1},
    };
    for (const Case& c : cases) {
        Catalogue(c.catalogue);
        Select(c.selected);
        // A fresh box, so that the count below covers this case's languages alone.
        combo = FakeComboBox();
        Opened();
        EXPECT_EQ(combo.selection, c.line) << Narrow(c.selected);
        EXPECT_EQ(combo.Count(), static_cast<int>(c.catalogue.size()));
    }
}

TEST_F(VazezozePropTest, MissingCatalogueValuesShowAsPlaceholders) {
    // Only the count grows, from 3 to 4: the fourth language has no values and its line shows the
    // placeholder.
    profile.WriteInt(catalogue::kCatalogueSection, catalogue::kCount, 4);
    Opened();
    EXPECT_EQ(combo.lines.back(), u"???");
}

TEST_F(VazezozePropTest, TheAutostartBoxFollowsTheSetting) {
    for (const auto& [setting, state] : std::vector<std::pair<std::uint32_t, int>>{
             {0, bst::kUnchecked}, {1, bst::kChecked}, {7, bst::kChecked}}) {
        autorun.value = setting;
        // Forgets the box's state from the previous setting, so the check below sees what this
        // initialisation set.
        dialog.checks.clear();
        Opened();
        EXPECT_EQ(dialog.IsButtonChecked(1008), state) << setting;
    }
}

TEST_F(VazezozePropTest, SelectingAnEntryShowsItsFilesAndDevicesWithPrefixesAndSwitches) {
    Opened();
    SelectEntry(0);
    // A semicolon ends an element and the last one adds no empty line, while <&> and <|> stay
    // inside their element. The digit of the leading prefix sets the box, so these two files give
    // 1 and 0.
    EXPECT_EQ(files.Lines(),
              (Lines{{u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG", 1}, {u"<0>SCAN????.RAW", 0}}));
    EXPECT_EQ(devices.Lines(), (Lines{{u"<1>298", 1}, {u"<0>512", 0}}));

    SelectEntry(1);
    EXPECT_EQ(files.Lines(), (Lines{{u"<0>*.TXT", 0}}));
    EXPECT_EQ(devices.Count(), 0) << "the previous entry's lines are gone";

    // Losing the selection has to empty the list as well; entry 1 left one file in it.
    entries.SetSelection(-1);
    prop->OnEntrySelChange();
    EXPECT_EQ(files.Count(), 0);
}

TEST_F(VazezozePropTest, EachCheckBoxSwitchesItsOwnElementOfTheSelectedEntry) {
    Opened();
    ClickBox(entries, prop->entryList, 1, &CVazezozeProp::OnEntryCheckChange);
    EXPECT_TRUE(prop->Entries().GetAt(1).active);
    EXPECT_EQ(entries.selection, 1);
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    EXPECT_FALSE(prop->Entries().GetAt(0).active);

    SelectEntry(0);
    ClickBox(files, prop->fileList, 0, &CVazezozeProp::OnFileCheckChange);
    ClickBox(devices, prop->deviceList, 1, &CVazezozeProp::OnDeviceCheckChange);
    const CVazezozeDataItem& entry = prop->Entries().GetAt(0);
    // Only the digit of the leading prefix changes, from <1> to <0>; the rest of the element is
    // kept character for character.
    EXPECT_EQ(entry.files[0], u"<0>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG");
    EXPECT_EQ(entry.files[1], u"<0>SCAN????.RAW");
    EXPECT_EQ(entry.devs, (std::vector<std::u16string>{u"<1>298", u"<1>512"}));
    // The line keeps the text it was filled with; only its box shows the new state.
    EXPECT_EQ(files.lines[0].text, u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG");
    EXPECT_EQ(files.lines[0].check, 0);

    // Going to another entry and back fills the list anew from the dialog's entries, which is when
    // the text shows the changed prefix.
    SelectEntry(1);
    SelectEntry(0);
    EXPECT_EQ(files.lines[0].text, u"<0>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG");
    EXPECT_EQ(registry.changes, 0) << "switches stay in memory until OK";
    EXPECT_TRUE(mainConfig.Entries().GetAt(0).active)
        << "the main window's entries are not touched";
}

TEST_F(VazezozePropTest, TheSpaceBarSwitchesTheCaretLineAlsoWithoutSelection) {
    Opened();
    bool handled = false;
    const int line = prop->entryList.OnKeyDown(CCheckListBox::kVkSpace, handled);
    ASSERT_TRUE(handled);
    ASSERT_EQ(line, 0);
    prop->OnEntryCheckChange(line);
    EXPECT_FALSE(prop->Entries().GetAt(0).active);
    EXPECT_EQ(entries.selection, -1);
}

TEST_F(VazezozePropTest, OkSavesClosesThenStoresAutostartAndLanguageInThisOrder) {
    Opened();
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    dialog.CheckButton(1008, bst::kUnchecked);
    combo.SetSelection(2);
    bool savedAndClosedFirst = false;
    // Runs in the middle of OnOK, at the write of the automatic start: by then the entries must be
    // stored and the dialog closed, and the language must still be the old one.
    autorun.onWrite = [&] {
        savedAndClosedFirst = dialog.endResult == dlgresult::kOk && StoredActiv(u"PicView32") == 0u;
        EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll") << "the language comes after";
    };
    prop->OnOK();
    EXPECT_TRUE(savedAndClosedFirst);
    EXPECT_EQ(autorun.writes, std::vector<int>{0});
    EXPECT_EQ(StoredActiv(u"PicView32"), 0u);
    EXPECT_EQ(StoredActiv(u"Notes"), 0u) << "every entry goes into the user part";
    // The entry was installed for the machine, so finding its files here shows that the save
    // copies the whole entry to the user and not just its switch.
    EXPECT_EQ(store.GetString(kCurrentUser, EntryPath(u"PicView32"), u"Files"),
              u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW;");
    EXPECT_EQ((std::vector<std::u16string>{Selection(u"Name"), Selection(u"DLL"),
                                           Selection(u"Hilfe"), Selection(u"Guid")}),
              (std::vector<std::u16string>{u"French", u"prg517u_FRA.dll", u"help2.pdf", u"guid2"}));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(dialog.endCalls, 1);
}

TEST_F(VazezozePropTest, OkLeavesTheAutostartAloneWhenItsBoxIsDisabled) {
    // Disabled before opening, so it holds during the initialisation too. The box is then
    // unchecked against a setting of 1, a difference that OK would otherwise write.
    dialog.disabled.insert(1008);
    Opened();
    dialog.CheckButton(1008, bst::kUnchecked);
    prop->OnOK();
    EXPECT_TRUE(autorun.writes.empty());
    EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll");
}

TEST_F(VazezozePropTest, AFailedAutostartWriteIsReportedWithTheTextOfItsDirection) {
    // Only a checked box counts as on; the indeterminate state is written as off and so gets the
    // text for off.
    for (const auto& [state, text] : std::vector<std::pair<int, std::u16string>>{
             {bst::kChecked, u"Autostart an: Fehler"},
             {bst::kUnchecked, u"Autostart aus: Fehler"},
             {bst::kIndeterminate, u"Autostart aus: Fehler"}}) {
        messages.shown.clear();
        autorun.fail = true;
        Opened();
        dialog.CheckButton(1008, state);
        prop->OnOK();
        ASSERT_EQ(messages.shown.size(), 1u) << state;
        EXPECT_EQ(messages.shown[0].text, text);
        EXPECT_EQ(messages.shown[0].style, mbstyle::kOk | mbstyle::kIconExclamation);
        EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll") << "the language is still written";
    }
}

TEST_F(VazezozePropTest, AFailedSaveIsReportedWithTheEntriesNamesAndTheRestOfOkStillRuns) {
    Opened();
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    dialog.CheckButton(1008, bst::kUnchecked);
    // Set only now, so that the dialog opens and the click is handled normally and just the writes
    // of OK are refused.
    registry.failWrites = true;
    prop->OnOK();
    EXPECT_EQ(dialog.endResult, dlgresult::kOk);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Both names appear although only the first entry was switched, because OK saves every entry.
    // The names are joined by line breaks.
    EXPECT_EQ(messages.shown[0].text, u"Nicht gespeichert:\nPicture Viewer\nNote Taker");
    EXPECT_EQ(messages.shown[0].caption, product::kTitle);
    EXPECT_EQ(messages.shown[0].style, mbstyle::kOk | mbstyle::kIconExclamation);
    EXPECT_EQ(autorun.writes, std::vector<int>{0}) << "the automatic start is still stored";
    EXPECT_FALSE(StoredActiv(u"PicView32").has_value());
}

// Each box of the OK runs the main window's messages; Exit among them ends the agent, and what the
// OK has not stored by then stays unwritten.
TEST_F(VazezozePropTest, ExitWhileABoxOfTheOkIsOpenStopsTheOkThere) {
    // Saves like the real configuration, but its Ended() can turn true while a message box is
    // open.
    struct EndingSaver final : IConfigurationSaver {
        explicit EndingSaver(CConfiguration& config) : config(config) {}
        std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) override {
            return config.SaveEntries(edited);
        }
        bool Ended() const override { return ended; }
        CConfiguration& config;
        bool ended = false;
    };
    struct Case {
        const char* what;
        bool saveFails;
        bool autorunFails;
        std::vector<int> autorunWrites;
        std::u16string language;
    };
    // In the first case the failed save opens a box, so not even the automatic start is written.
    // In the second its attempt is recorded as 0 before it fails, and only the language is left
    // out. In the third no box opens, the hook below never runs and French is stored.
    const Case cases[] = {
        {"Exit in the box of the entries not saved", true, false, {}, u"prg517u_DEU.dll"},
        {"Exit in the box of the automatic start", false, true, {0}, u"prg517u_DEU.dll"},
        {"no box: the OK runs to its end", false, false, {0}, u"prg517u_FRA.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has to start from German again, or a stored language could not be told from
        // one left over.
        Select(u"prg517u_DEU.dll");
        autorun.writes.clear();
        autorun.fail = c.autorunFails;
        registry.failWrites = c.saveFails;
        EndingSaver saver(mainConfig);
        const VazezozePropPorts ports{dialog, entries, files,   devices, combo,
                                      saver,  profile, autorun, texts,   messages};
        // Called while the box is shown, so the OK finds the agent ended when it goes on after the
        // box.
        messages.whileOpen = [&](const ShownMessage&) { saver.ended = true; };
        prop = std::make_unique<CVazezozeProp>(mainConfig.Data(), ports);
        ASSERT_TRUE(prop->OnInitDialog());
        dialog.CheckButton(1008, bst::kUnchecked);
        combo.SetSelection(2);
        prop->OnOK();
        // Has to be lifted here: the next case first writes its language through the same
        // registry, before it sets this flag itself.
        registry.failWrites = false;
        EXPECT_EQ(autorun.writes, c.autorunWrites);
        EXPECT_EQ(Selection(u"DLL"), c.language);
    }
}

TEST_F(VazezozePropTest, CancelWritesNothingAndLeavesTheMainConfigurationAsItWas) {
    Opened();
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    SelectEntry(0);
    ClickBox(files, prop->fileList, 0, &CVazezozeProp::OnFileCheckChange);
    dialog.CheckButton(1008, bst::kUnchecked);
    combo.SetSelection(1);
    prop->OnCancel();
    EXPECT_EQ(dialog.endResult, dlgresult::kCancel);
    EXPECT_EQ(registry.changes, 0);
    EXPECT_TRUE(autorun.writes.empty());
    EXPECT_FALSE(StoredActiv(u"PicView32"));
    EXPECT_TRUE(mainConfig.Entries().GetAt(0).active);
    // Character 1 of the element is the digit in <1>. The dialog switched its own copy to 0, and
    // the main window's entry still has 1.
    EXPECT_EQ(mainConfig.Entries().GetAt(0).files[0][1], u'1');
}

// A medium arriving while the dialog is open reloads the main window's configuration; the
// switches made in the dialog before it must still be what OK saves.
TEST_F(VazezozePropTest, AReloadOfTheMainConfigurationDoesNotLoseTheUsersSwitches) {
    Opened();
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    // Falls between two clicks on purpose: the one before it (PicView32 off) and the one after it
    // (Notes on) must both reach the registry.
    mainConfig.Load();
    ClickBox(entries, prop->entryList, 1, &CVazezozeProp::OnEntryCheckChange);
    prop->OnOK();
    EXPECT_EQ(StoredActiv(u"PicView32"), 0u);
    EXPECT_EQ(StoredActiv(u"Notes"), 1u);
}

TEST_F(VazezozePropTest, WithAnEmptyCatalogueOkWritesNoLanguage) {
    profile.WriteInt(catalogue::kCatalogueSection, catalogue::kCount, 0);
    Opened();
    EXPECT_EQ(combo.selection, -1);
    prop->OnOK();
    EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll");
    // The setup never wrote a Name, so the fallback shows that OK did not touch the selection at
    // all.
    EXPECT_EQ(Selection(u"Name"), u"(none)") << "no placeholder became the selection";
}

TEST_F(VazezozePropTest, ADamagedLanguageCountIsCapped) {
    profile.WriteInt(catalogue::kCatalogueSection, catalogue::kCount, 0xFFFFFFFEu);
    Opened();
    EXPECT_EQ(static_cast<std::uint32_t>(combo.Count()), catalogue::kMaxConvertedEntries);
    EXPECT_EQ(combo.selection, 0);
}

// "Ask me again": forgets every remembered choice once the user says yes; disabled while there is
// none to forget.
TEST_F(VazezozePropTest, AskMeAgainForgetsEveryRememberedChoiceAfterTheUsersYes) {
    ChoiceOwner owner(mainConfig, registry);
    auto open = [&] { OpenedFor(owner); };
    const int askAgain = CVazezozeProp::kAskAgainId;
    texts.texts[CVazezozeProp::kAskAgainConfirmText] = u"Forget?";

    open();
    EXPECT_FALSE(dialog.IsItemEnabled(askAgain)) << "nothing to forget";

    CVazezozeDataArray two;
    two.AddCopy(mainConfig.Data().entries.GetAt(0));
    two.AddCopy(mainConfig.Data().entries.GetAt(1));
    ASSERT_TRUE(owner.choices.Remember(u"", two, two.GetAt(0).key));
    // Opened again, so that the initialisation finds the choice just remembered and enables the
    // button.
    open();
    EXPECT_TRUE(dialog.IsItemEnabled(askAgain));

    // No: nothing is forgotten, the button stays.
    messages.answer = 7;  // IDNO
    prop->OnAskAgain();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"Forget?");
    // Masked, because the style may carry an icon or other flags beside the two buttons.
    EXPECT_EQ(messages.shown[0].style & mbstyle::kYesNo, mbstyle::kYesNo);
    EXPECT_TRUE(owner.choices.Any());
    EXPECT_TRUE(dialog.IsItemEnabled(askAgain));

    // Yes: forgotten at once, whether the dialog ends with OK or Cancel.
    messages.answer = mbanswer::kYes;
    prop->OnAskAgain();
    EXPECT_FALSE(owner.choices.Any());
    EXPECT_FALSE(dialog.IsItemEnabled(askAgain));
    prop->OnCancel();
    EXPECT_FALSE(owner.choices.Any());
    // A disabled button asks nothing.
    prop->OnAskAgain();
    // One box for the No and one for the Yes; the third call added none.
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(VazezozePropTest, LockedSettingsAreShownAndNothingTheUserClicksIsKeptOrWritten) {
    // Stored before the dialog is opened, which shows the lock from its first moment.
    store.PutDword(kLocalMachine, policy::kAgentKey, policy::kLockSettings, 1);
    Opened();
    ASSERT_TRUE(prop->Locked());
    EXPECT_EQ(dialog.hidden.count(CVazezozeProp::kLockedNoteId), 0u) << "the line says why";
    // Compared as a whole set: the automatic start, the language and the button are disabled, but
    // not the lists, which must stay usable for looking.
    EXPECT_EQ(dialog.disabled, (std::set<int>{1008, 1557, CVazezozeProp::kAskAgainId}));
    // Every entry is there and its files and devices can be looked at.
    EXPECT_EQ(entries.lines.size(), 2u);
    SelectEntry(0);
    EXPECT_EQ(files.lines.size(), 2u);

    // A click on a box changes it in the control, and the dialog puts it back at once.
    ClickBox(entries, prop->entryList, 0, &CVazezozeProp::OnEntryCheckChange);
    EXPECT_EQ(entries.lines[0].check, bst::kChecked);
    ClickBox(files, prop->fileList, 0, &CVazezozeProp::OnFileCheckChange);
    EXPECT_EQ(files.lines[0].check, bst::kChecked);
    ClickBox(devices, prop->deviceList, 1, &CVazezozeProp::OnDeviceCheckChange);
    // This device was off, so putting it back means unchecked here, while the two boxes before it
    // return to checked.
    EXPECT_EQ(devices.lines[1].check, bst::kUnchecked);
    EXPECT_TRUE(prop->Entries().GetAt(0).active);

    // Puts states into the fakes that a user could not reach through disabled controls, to show
    // that OK itself also refuses to store them.
    dialog.CheckButton(1008, bst::kUnchecked);
    combo.SetSelection(2);
    prop->OnOK();
    EXPECT_EQ(dialog.endResult, dlgresult::kOk);
    EXPECT_EQ(registry.changes, 0);
    EXPECT_TRUE(autorun.writes.empty());
    EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll");
}

TEST_F(VazezozePropTest, UnlockedTheLineStaysHiddenAndAUsersLockIsTheUsersOnlyWithoutTheMachines) {
    // A value of 0 is a decision too: the machine's explicit 0 wins over the user's 1, and the
    // dialog stays open to changes.
    store.PutDword(kLocalMachine, policy::kAgentKey, policy::kLockSettings, 0);
    store.PutDword(kCurrentUser, policy::kAgentKey, policy::kLockSettings, 1);
    Opened();
    EXPECT_FALSE(prop->Locked());
    EXPECT_EQ(dialog.hidden.count(CVazezozeProp::kLockedNoteId), 1u);
    EXPECT_EQ(dialog.disabled, (std::set<int>{CVazezozeProp::kAskAgainId}))
        << "only \"Ask me again\", with nothing remembered to forget";
}

TEST_F(VazezozePropTest, AForcedAutomaticStartAndLanguageAreShownDisabledAndNotStored) {
    struct Forced {
        std::uint32_t autorun;  // the policy's value
        int box;                // what the box shows
    };
    for (const Forced forced : {Forced{1, bst::kChecked}, Forced{0, bst::kUnchecked}}) {
        // One policy lies in the user's part and the other in the machine's, so both places are
        // shown to work.
        store.PutDword(kCurrentUser, policy::kAgentKey, policy::kAutomaticStart, forced.autorun);
        store.PutString(kLocalMachine, policy::kAgentKey, policy::kLanguage, u"fra");
        // Gives 0 against a forced 1 and 1 against a forced 0, so the box can only be right if it
        // follows the policy.
        autorun.value = 1 - forced.autorun;  // the user's own switch says the opposite
        // Clears the disabled controls, lines and box states of the first pass, which would
        // otherwise hide a missing step in the second.
        dialog = FakeDialog{};
        combo = FakeComboBox{};
        entries = FakeCheckList{};
        Opened();
        EXPECT_EQ(dialog.IsButtonChecked(1008), forced.box);
        EXPECT_EQ(combo.selection, 2) << "the forced language's line";
        EXPECT_EQ(dialog.disabled, (std::set<int>{1008, 1557, CVazezozeProp::kAskAgainId}))
            << "nothing remembered to forget";
        prop->OnOK();
        EXPECT_TRUE(autorun.writes.empty());
        EXPECT_EQ(Selection(u"DLL"), u"prg517u_DEU.dll") << "the user's choice stays";
    }
}

TEST_F(VazezozePropTest, AnUnknownForcedLanguageIsIgnored) {
    store.PutString(kLocalMachine, policy::kAgentKey, policy::kLanguage, u"XYZ");
    Opened();
    EXPECT_EQ(combo.selection, 0);
    EXPECT_EQ(dialog.disabled, (std::set<int>{CVazezozeProp::kAskAgainId}))
        << "only \"Ask me again\", with nothing remembered to forget";
}

TEST_F(VazezozePropTest, LockedSettingsKeepTheRememberedChoicesAndAskMeAgainDisabled) {
    ChoiceOwner owner(mainConfig, registry);
    CVazezozeDataArray two;
    two.AddCopy(mainConfig.Data().entries.GetAt(0));
    two.AddCopy(mainConfig.Data().entries.GetAt(1));
    ASSERT_TRUE(owner.choices.Remember(u"", two, two.GetAt(0).key));
    texts.texts[CVazezozeProp::kAskAgainConfirmText] = u"Forget?";
    // Yes is set in advance, so a box opened by mistake would really forget the choice and the
    // checks below would notice.
    messages.answer = mbanswer::kYes;
    struct Case {
        RegHandle hive;
        std::uint32_t lock;
        bool enabled;
    };
    // Each case adds to the last: the machine's value decides over the user's.
    for (const Case c : {Case{kCurrentUser, 1, false}, Case{kLocalMachine, 1, false},
                         Case{kLocalMachine, 0, true}}) {
        // The values pile up: the user's 1 locks, the machine's 1 locks as well, and the machine's
        // 0 then unlocks although the user's 1 is still there.
        store.PutDword(c.hive, policy::kAgentKey, policy::kLockSettings, c.lock);
        dialog = FakeDialog{};
        OpenedFor(owner);
        EXPECT_EQ(dialog.IsItemEnabled(CVazezozeProp::kAskAgainId), c.enabled);
        if (!c.enabled) {
            prop->OnAskAgain();
            EXPECT_TRUE(messages.shown.empty()) << "a locked dialog asks nothing";
            // The choice is remembered once before the loop, so it has to survive both locked
            // cases for the last one to find the button enabled.
            EXPECT_TRUE(owner.choices.Any()) << "and forgets nothing";
        }
    }
}
