// The check tool's lint: each fault it finds in stored entries, found once, and a clean
// configuration found clean.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/Lint.h"
#include "check/RegistryParts.h"
#include "config/VazezozeData.h"
#include "launch/ProgramPath.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/launcher_entry.h"
#include "support/text.h"

using check::LintCode;
using platform::FakeRegistry;
using platform::kCurrentUser;
using platform::kLocalMachine;
using platform::RegHandle;

namespace {

// Entry keys are appended straight to this path, so the tests add no separator of their own.
const std::u16string kLauncher(vazezoze::kLauncherKey);
const std::u16string kProgram = u"C:\\Tools\\app.exe";

// Writes a whole entry whose name and program raise no finding, so a test that passes faulty lists
// sees only the findings of those lists. The program path has no blanks, and the tests that count
// on it add kProgram to the file fake. A test that wants another program overwrites "Prog"
// afterwards.
void PutEntry(FakeRegistry& registry, RegHandle root, const std::u16string& key,
              std::u16string files, std::u16string devs = u"") {
    PutLauncherEntry(registry, root, key,
                     {.name = u"Name of " + key,
                      .prog = kProgram + u" /tray",
                      .files = std::move(files),
                      .devs = std::move(devs)});
}

}  // namespace

// Each case plants one fault in an otherwise sound configuration and expects exactly one finding.
// A second finding fails the case too, so a new lint rule that overlaps an old one shows up here.
TEST(CheckLintTest, EachFaultIsFoundOnceAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(FakeRegistry&)> setUp;
        LintCode code;
        std::u16string text;         // the text the finding quotes
        std::optional<int> element;  // its place in the stored list
    };
    // This is the subkey that PutEntry fills for the key "M" under the local machine, so a case
    // can write the entry first and then damage single values of it.
    const std::u16string machine = kLauncher + u"M";
    const Case cases[] = {
        {"no Name",
         [&](FakeRegistry& r) { r.PutString(kLocalMachine, machine, u"Prog", kProgram); },
         LintCode::kMissingName,
         u"",
         {}},
        {"Prog only a placeholder",
         [&](FakeRegistry& r) {
             // The name is set so that only the program is at fault. A "-" counts as no program,
             // and the finding quotes the placeholder itself.
             r.PutString(kLocalMachine, machine, u"Name", u"M");
             r.PutString(kLocalMachine, machine, u"Prog", u"-");
         },
         LintCode::kMissingProg,
         u"-",
         {}},
        {"program not there",
         [&](FakeRegistry& r) {
             // The complete entry has to come first: PutEntry writes "Prog" as well and would
             // otherwise put the existing program back.
             PutEntry(r, kLocalMachine, u"M", u"");
             r.PutString(kLocalMachine, machine, u"Prog", u"C:\\Tools\\gone.exe /x");
         },
         LintCode::kProgramNotFound,
         u"C:\\Tools\\gone.exe /x",
         {}},
        {"element without prefix",
         [](FakeRegistry& r) { PutEntry(r, kLocalMachine, u"M", u"<1>*.abc;<2>*.def;<0>*.x;"); },
         LintCode::kDroppedElement, u"<2>*.def", 1},
        {"blank before the prefix",
         [](FakeRegistry& r) { PutEntry(r, kLocalMachine, u"M", u"", u"<1>298; <1>200;"); },
         LintCode::kDroppedElement, u" <1>200", 1},
        {"list opening with a separator",
         [](FakeRegistry& r) { PutEntry(r, kLocalMachine, u"M", u";<1>*.abc;"); },
         LintCode::kListOpensWithSeparator,
         u";<1>*.abc;",
         {}},
        {"final alternative of one character",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"<1>*.abc;<1>a.x<|>x;"); },
         LintCode::kFinalAlternativeNeverSearched, u"x", 1},
        {"leading alternative separator",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"<1><|>b.y;"); },
         LintCode::kLeadingAlternativeSeparator, u"<1><|>b.y", 0},
        {"wildcard after the first dot, even when switched off",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"<0>*.abc<|>IMG.*;"); },
         LintCode::kWildcardInExtension, u"IMG.*", 0},
        {"device key with a leading zero",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"", u"<1>298;<1>0298;"); },
         LintCode::kDeviceKeyLeadingZero, u"<1>0298", 1},
        {"device key that is no number",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"", u"<1>0x12C;"); },
         LintCode::kDeviceKeyNotANumber, u"<1>0x12C", 0},
        {"device key beyond a product number",
         [](FakeRegistry& r) { PutEntry(r, kCurrentUser, u"U", u"", u"<1>65536;"); },
         LintCode::kDeviceKeyNotANumber, u"<1>65536", 0},
        {"keys differing in letter case between the parts",
         [](FakeRegistry& r) {
             // Both parts hold the same list and differ only in the spelling of the key. The one
             // finding quotes the machine's spelling, not the user's.
             PutEntry(r, kLocalMachine, u"PicView", u"<1>*.jpg;");
             PutEntry(r, kCurrentUser, u"picview", u"<1>*.jpg;");
         },
         LintCode::kKeyCaseDiffers,
         u"PicView",
         {}},
        {"subkey that cannot be read",
         [&](FakeRegistry& r) {
             // The entry is written in full before its values are closed to reading, so the denied
             // access is its only fault. Nothing could be read from it, hence the empty text in
             // the expected finding.
             PutEntry(r, kLocalMachine, u"M", u"");
             r.DenyAccess(kLocalMachine, machine, platform::regaccess::kQueryValue);
         },
         LintCode::kSubkeyUnreadable,
         u"",
         {}},
    };
    for (const Case& c : cases) {
        // Fresh fakes for each case keep one case's fault from being counted in the next.
        FakeRegistry registry;
        platform::FakeFileSearch files;
        // The program exists in every case, so only the case that names gone.exe can report a
        // missing program.
        files.AddFile(kProgram);
        c.setUp(registry);
        const std::vector<check::LintFinding> findings =
            check::LintConfiguration(check::ReadRegistryParts(registry), registry, files);
        // This must stop the test, because the checks below index the first finding. The message
        // is built only when the count is not one, so a list that is not empty then has at least
        // two findings, and index 1 names the first surplus one.
        ASSERT_EQ(findings.size(), 1u)
            << c.name << ": "
            << (findings.empty() ? "none" : Narrow(check::LintCodeName(findings[1].code)));
        EXPECT_EQ(findings[0].code, c.code) << c.name;
        EXPECT_EQ(findings[0].text, c.text) << c.name;
        // Places count from zero: in "<1>*.abc;<2>*.def;<0>*.x;" the faulty second element has
        // place 1. Faults of the entry as a whole carry no place.
        EXPECT_EQ(findings[0].element, c.element) << c.name;
        EXPECT_FALSE(findings[0].message.empty()) << c.name;
    }
}

TEST(CheckLintTest, ACleanConfigurationHasNoFindings) {
    FakeRegistry registry;
    platform::FakeFileSearch files;
    files.AddFile(kProgram);
    PutEntry(registry, kLocalMachine, u"PicView",
             u"<1>PIC?????.JPG<&>x.THM<|>PIC?????.JPEG;<0>SCAN????.RAW", u"<1>298;<0>0;");
    PutEntry(registry, kCurrentUser, u"PicView", u"<1>*.jpg;;", u"");
    registry.PutString(kCurrentUser, kLauncher + u"Player", u"Name", u"Player");
    files.AddFile(u"C:\\Tools\\player.exe");
    registry.PutString(kCurrentUser, kLauncher + u"Player", u"Prog", u"C:\\Tools\\player.exe");
    registry.PutString(kCurrentUser, kLauncher + u"Player", u"Files", u"-");
    EXPECT_TRUE(
        check::LintConfiguration(check::ReadRegistryParts(registry), registry, files).empty());
}

TEST(CheckProgramTest, TheProgramOfACommandLine) {
    platform::FakeFileSearch files;
    files.AddFile(u"C:\\Program Files\\App\\app.exe");
    files.AddFile(u"C:\\Tools\\tool.exe");
    files.AddFolder(u"C:\\Tools\\folder.exe");
    using Result = launch::ProgramCheck::Result;
    struct Case {
        std::u16string prog;
        Result result;
        std::u16string program;
    };
    const Case cases[] = {
        {u"\"C:\\Program Files\\App\\app.exe\" /a", Result::kFound,
         u"C:\\Program Files\\App\\app.exe"},
        {u"C:\\Program Files\\App\\app.exe /a", Result::kFound, u"C:\\Program Files\\App\\app.exe"},
        {u"  C:\\Tools\\tool /tray", Result::kFound, u"C:\\Tools\\tool.exe"},
        {u"C:\\Tools\\folder.exe", Result::kNotFound, u"C:\\Tools\\folder.exe"},
        {u"C:\\Tools\\t*.exe", Result::kNotChecked, u""},
        {u"\"C:\\Tools\\gone.exe", Result::kNotFound, u"C:\\Tools\\gone.exe"},
        // Only a run that the line ends in ".exe" is the program; without one, a run that the
        // next word does not go on as a path.
        {u"C:\\Program Files\\Gone\\gone.exe /tray", Result::kNotFound,
         u"C:\\Program Files\\Gone\\gone.exe"},
        {u"C:\\Program Files\\App\\app.exe C:\\Tools\\tool.exe", Result::kFound,
         u"C:\\Program Files\\App\\app.exe"},
        {u"C:\\Tools\\tool.exe C:\\Program Files\\App\\app.exe", Result::kFound,
         u"C:\\Tools\\tool.exe"},
        {u"C:\\Tools\\tool.exe /in Files\\x", Result::kFound, u"C:\\Tools\\tool.exe"},
        {u"C:\\Tools\\tool Files\\x", Result::kNotFound, u"C:\\Tools\\tool Files\\x.exe"},
        {u"C:\\Program Files\\App\\app /a", Result::kFound, u"C:\\Program Files\\App\\app.exe"},
        {u"tool.exe", Result::kNotChecked, u""},
        {u"\"tool.exe\" /x", Result::kNotChecked, u""},
        {u"", Result::kNotChecked, u""},
    };
    for (const Case& c : cases) {
        const launch::ProgramCheck check = launch::CheckProgram(c.prog, files);
        EXPECT_EQ(check.result, c.result) << Narrow(c.prog);
        EXPECT_EQ(check.program, c.program) << Narrow(c.prog);
    }
}

TEST(CheckLintTest, AProgramWithoutAFullPathIsAFinding) {
    struct Case {
        std::u16string prog;
        bool finding;
    };
    const Case cases[] = {
        {u"player.exe", true},
        {u"player /tray", true},
        {u"\"player.exe\" /tray", true},
        {u"Tools\\player.exe", true},
        {u"  \\Tools\\player.exe", true},  // the current drive's root
        {u"C:player.exe", true},           // the current folder of drive C:
        {u"C:\\Tools\\player.exe", false},
        {u"\"C:\\Tools\\player.exe\" /x", false},
        {u"\\\\server\\share\\player.exe", false},
    };
    for (const Case& c : cases) {
        FakeRegistry registry;
        platform::FakeFileSearch files;
        files.AddFile(u"C:\\Tools\\player.exe");
        files.AddFile(u"\\\\server\\share\\player.exe");
        PutEntry(registry, kCurrentUser, u"U", u"");
        registry.PutString(kCurrentUser, kLauncher + u"U", u"Prog", c.prog);
        std::vector<LintCode> codes;
        for (const check::LintFinding& finding :
             check::LintConfiguration(check::ReadRegistryParts(registry), registry, files)) {
            codes.push_back(finding.code);
        }
        EXPECT_EQ(codes, c.finding ? std::vector<LintCode>{LintCode::kProgramWithoutFullPath}
                                   : std::vector<LintCode>{})
            << Narrow(c.prog);
    }
}

// The finding about missing quotes does not depend on the file being there, so a missing program
// in an unquoted path with blanks gives two findings.
TEST(CheckLintTest, AnUnquotedProgramPathWithBlanksIsAFindingOfItsOwnWhetherOrNotItIsThere) {
    const std::u16string real = u"C:\\Program Files\\App\\app.exe";
    struct Case {
        std::u16string prog;
        bool exists;  // the program at `real`, and C:\Tools\tool.exe
        std::vector<LintCode> codes;
    };
    // Only blanks inside the program's path count. In "C:\Tools\tool.exe /tray C:\x y" all blanks
    // belong to the arguments, so nothing is reported.
    const Case cases[] = {
        {real + u" /tray", true, {LintCode::kUnquotedPathWithBlanks}},
        {real, true, {LintCode::kUnquotedPathWithBlanks}},
        {real + u" /tray", false, {LintCode::kProgramNotFound, LintCode::kUnquotedPathWithBlanks}},
        {u"\"" + real + u"\" /tray", true, {}},
        {u"\"" + real + u"\" /tray", false, {LintCode::kProgramNotFound}},
        // Blanks only between the program and its arguments.
        {u"C:\\Tools\\tool.exe /tray C:\\x y", true, {}},
        {u"C:\\Tools\\gone.exe /tray", false, {LintCode::kProgramNotFound}},
        {u"C:\\Tools\\tool /tray", true, {}},
    };
    for (const Case& c : cases) {
        FakeRegistry registry;
        platform::FakeFileSearch files;
        if (c.exists) {
            files.AddFile(real);
            files.AddFile(u"C:\\Tools\\tool.exe");
        }
        PutEntry(registry, kCurrentUser, u"U", u"");
        // This replaces the program that PutEntry has just written, so it must stay after that
        // call.
        registry.PutString(kCurrentUser, kLauncher + u"U", u"Prog", c.prog);
        std::vector<LintCode> codes;
        for (const check::LintFinding& finding :
             check::LintConfiguration(check::ReadRegistryParts(registry), registry, files)) {
            codes.push_back(finding.code);
            // Each finding quotes the whole stored command line, arguments included, and not just
            // the path.
            EXPECT_EQ(finding.text, c.prog);
        }
        // The lists are compared in order, so the missing program has to be reported before the
        // missing quotes.
        EXPECT_EQ(codes, c.codes) << Narrow(c.prog) << (c.exists ? " (there)" : " (not there)");
    }
}
