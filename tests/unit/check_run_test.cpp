// The check tool's runs end to end over the fakes: the configuration loaded as the agent loads
// it (and left unchanged), the dry run of a medium and of a device, the exit codes and the JSON
// document a script reads.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check/CheckRun.h"
#include "config/Policies.h"
#include "config/RememberedChoices.h"
#include "config/VazezozeData.h"
#include "detect/DeviceIdentity.h"
#include "detect/UsbDeviceLookup.h"
#include "fw_identity.h"
#include "platform/fake/file_search_fake.h"
#include "platform/fake/registry_fake.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/fake/volumes_fake.h"
#include "support/json_value.h"
#include "support/launcher_entry.h"
#include "support/text.h"
#include "support/usb_world.h"

using platform::kCurrentUser;
using platform::kLocalMachine;
using platform::RegHandle;

namespace {

// Runs the check tool's RunCheck over in-memory registry, file search, USB and text loader fakes,
// and compares the exit code, standard output and error text with what a script or a person should
// get. A test first fills the fakes with launcher entries, files on a medium, devices or policies,
// then runs the tool on argument lists. Most answers are read through the JSON helper, which adds
// --json and parses the document; the text report is searched for the phrases that matter. Some
// tests also look at the registry after the run, because the tool may read it but must not write
// to it.
const std::u16string kLauncher(vazezoze::kLauncherKey);

// GoogleTest builds a new fixture object for each test, so entries, files and devices put in by
// one test are not there in the next.
class CheckRunTest : public ::testing::Test {
protected:
    // The key also makes the program's path, so PicView gets C:\Tools\PicView.exe. That path is
    // not added to the file fake, which is why --lint has something to report about such an entry.
    // In the lists each element starts with <1> for on or <0> for off and ends with a semicolon;
    // <&> adds a companion file and <|> another alternative.
    void PutEntry(RegHandle root, const std::u16string& key, std::u16string name,
                  std::u16string files, std::u16string devs = u"", std::uint32_t activ = 1) {
        PutLauncherEntry(registry, root, key,
                         {.name = std::move(name),
                          .prog = u"C:\\Tools\\" + key + u".exe",
                          .activ = activ,
                          .files = std::move(files),
                          .devs = std::move(devs)});
    }

    // Passes three collaborators and no volumes. A test about drive type policies has to call
    // RunCheck itself with the volumes as the fourth.
    check::CheckOutput Run(std::vector<std::u16string> arguments) {
        return check::RunCheck(arguments, {registry, files, devices});
    }

    // The JSON document of a run with --json.
    JsonValue Json(std::vector<std::u16string> arguments, int expectedExit) {
        // The option goes in last, so this helper does not suit an argument list with "--" in it:
        // after that mark "--json" is read as the medium's name.
        arguments.push_back(u"--json");
        const check::CheckOutput output = Run(arguments);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. After a failed parse the caller gets an empty JsonValue and
        // its own checks go on.
        EXPECT_EQ(output.exitCode, expectedExit) << Narrow(output.err);
        std::optional<JsonValue> json = JsonReader::Parse(output.out);
        EXPECT_TRUE(json.has_value()) << Narrow(output.out);
        return json.value_or(JsonValue{});
    }

    platform::FakeRegistry registry;
    platform::FakeFileSearch files;
    UsbWorld usb;
    // Members are built in the order of their declaration: the lookup takes parts of usb, and
    // devices takes the lookup and texts. Keep each one below what it is built from.
    CUsbDeviceLookup lookup{usb.table, usb.io};
    platform::FakeTextLoader texts;
    CDeviceIdentityParser devices{lookup, texts};
};

// Takes one member out of each element, in the array's order, so a single comparison checks the
// values, their order and their number.
std::vector<std::u16string> Strings(const JsonValue& array, const std::u16string& member) {
    std::vector<std::u16string> out;
    for (const JsonValue& item : array.Items()) {
        out.push_back(item[member].String());
    }
    return out;
}

}  // namespace

// PicView stands in both hives, Player only in the machine's and Off only in the user's, so each
// origin comes up once. One file, pic.jpg, is enough to show a refused name, a taken name and an
// entry that is not searched.
TEST_F(CheckRunTest, AMediumTellsOriginsVerdictsTheCommandAndTheLaunch) {
    PutEntry(kLocalMachine, u"PicView", u"Machine's viewer", u"<1>*.jpg;");
    PutEntry(kCurrentUser, u"PicView", u"Picture Viewer", u"<1>*.JPG<&>x.thm;<1>*.jpg;");
    PutEntry(kLocalMachine, u"Player", u"Player", u"<1>*.mp3;");
    PutEntry(kCurrentUser, u"Off", u"Switched off", u"<1>*.jpg;", u"", 0);
    // Has a program but no name, so it must turn up under "ignored" with its reason and not among
    // the entries.
    registry.PutString(kLocalMachine, kLauncher + u"Nameless", u"Prog", u"C:\\x.exe");
    files.AddFile(u"M:\\pic.jpg");

    const JsonValue json = Json({u"M:"}, check::kExitClaimed);
    EXPECT_EQ(json[u"mode"].String(), u"medium");
    EXPECT_EQ(json[u"root"].String(), u"M:\\");
    const JsonValue& entries = json[u"entries"];
    // The user's PicView stands in the place of the machine's entry with the same key instead of
    // adding a second one. The key that only the user has comes after the machine's.
    EXPECT_EQ(Strings(entries, u"key"),
              (std::vector<std::u16string>{u"PicView", u"Player", u"Off"}));
    EXPECT_EQ(Strings(entries, u"origin"),
              (std::vector<std::u16string>{u"user-over-machine", u"machine", u"user"}));
    // The name comes from the user's entry, not from the "Machine's viewer" it covers.
    EXPECT_EQ(entries[0][u"name"].String(), u"Picture Viewer");
    EXPECT_FALSE(entries[2][u"active"].Bool());

    // "*.JPG" finds pic.jpg (the search ignores letter case) and the agent refuses it.
    const JsonValue& first = entries[0][u"files"][0][u"alternatives"][0];
    // The companion x.thm is not on the medium either, yet the verdict gives the letter case as
    // the reason.
    EXPECT_EQ(first[u"pattern"].String(), u"M:\\*.JPG");
    EXPECT_EQ(first[u"companion"].String(), u"x.thm");
    EXPECT_EQ(first[u"names"][0][u"name"].String(), u"pic.jpg");
    EXPECT_EQ(first[u"names"][0][u"verdict"].String(), u"extension-case");
    // The second element, *.jpg, matches the letter case of pic.jpg and takes it, so the entry
    // still becomes a candidate after its first element failed.
    EXPECT_EQ(entries[0][u"files"][1][u"alternatives"][0][u"names"][0][u"verdict"].String(),
              u"taken");
    // *.jpg would find pic.jpg here too. The list is empty because a switched-off entry is
    // reported without being searched.
    EXPECT_TRUE(entries[2][u"files"][0][u"alternatives"].Items().empty());

    ASSERT_EQ(json[u"ignored"].Items().size(), 1u);
    EXPECT_EQ(json[u"ignored"][0][u"code"].String(), u"missing-name");
    EXPECT_EQ(json[u"ignored"][0][u"key"].String(), u"Nameless");

    // ASSERT, because the lines below read element 0 and mean nothing if the list is empty.
    ASSERT_EQ(json[u"candidates"].Items().size(), 1u);
    const JsonValue& candidate = json[u"candidates"][0];
    EXPECT_EQ(candidate[u"key"].String(), u"PicView");
    EXPECT_EQ(candidate[u"found"].String(), u"pic.jpg");
    EXPECT_EQ(candidate[u"command"].String(), u"[open(\"M:\\pic.jpg\")]");
    EXPECT_TRUE(candidate[u"handedOver"].Bool());
    // One candidate leaves nothing to choose, so the decision is a launch.
    EXPECT_EQ(json[u"decision"].String(), u"launch");
    EXPECT_EQ(json[u"exitCode"].Number(), 0);
}

// Only the file changes between the two runs: without it no entry claims the medium, with it both
// do. Two candidates end with the same exit code as one; the difference between launch and chooser
// shows only in the decision.
TEST_F(CheckRunTest, DecisionAndExitCodeFollowTheNumberOfCandidates) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.jpg;");
    // Both alternatives fit pic.jpg.
    PutEntry(kCurrentUser, u"B", u"B", u"<1>pic.*<|>*.jpg;");
    EXPECT_EQ(Json({u"M:\\"}, check::kExitNothing)[u"decision"].String(), u"none");
    files.AddFile(u"M:\\pic.jpg");
    EXPECT_EQ(Json({u"M:\\"}, check::kExitClaimed)[u"decision"].String(), u"chooser");
}

// The entry has a file list and a device list, so the same entry claims the medium in the first
// runs and the device in the later ones. What differs is which policy applies.
TEST_F(CheckRunTest, APolicyThatHoldsTheEventBackIsNamedWithItsHive) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.jpg;", u"<1>200;");
    files.AddFile(u"M:\\pic.jpg");
    // The text run names the folder photos and the JSON run the drive's root, so each place needs
    // its own pic.jpg.
    files.AddFile(u"M:\\photos\\pic.jpg");
    platform::FakeVolumes volumes;
    volumes.SetDrive(u'M', platform::drivetype::kRemovable);
    // The value is a bit mask with one bit for each drive type. A removable drive is type 2, its
    // bit is 1 << 2 = 4, and 0xFF has that bit set. The report prints the value in decimal, 255.
    registry.PutDword(kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
                      0xFF);
    // A damaged user's value and a language of no module: named, and ignored.
    registry.PutString(kCurrentUser, policy::kAgentKey, policy::kLockSettings, u"1");
    registry.PutString(kLocalMachine, policy::kAgentKey, policy::kLanguage, u"XYZ");
    // Hands over the volumes as well, without which the drive type set above would not reach the
    // run.
    const auto run = [&](std::vector<std::u16string> arguments) {
        return check::RunCheck(arguments, {registry, files, devices, &volumes});
    };

    const check::CheckOutput text = run({u"M:\\photos"});
    // The exit code still says that an entry claims the medium. The policy changes the decision,
    // not the claim, so a script must read the decision to learn that nothing would start.
    EXPECT_EQ(text.exitCode, check::kExitClaimed);
    const std::string out = Narrow(text.out);
    EXPECT_NE(out.find("Held back by a policy"), std::string::npos) << out;
    EXPECT_NE(out.find("NoDriveTypeAutoRun of HKLM\\Software\\Microsoft\\Windows\\CurrentVersion"
                       "\\Policies\\Explorer = 255 switches off drives of type 2"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("LockSettings of HKCU"), std::string::npos) << out;
    EXPECT_NE(out.find("names \"XYZ\""), std::string::npos) << out;

    std::optional<JsonValue> json = JsonReader::Parse(run({u"M:\\", u"--json"}).out);
    ASSERT_TRUE(json);
    // Without the policy, the single candidate would make this "launch".
    EXPECT_EQ((*json)[u"decision"].String(), u"held-back");
    const JsonValue& policies = (*json)[u"policy"];
    EXPECT_EQ(policies[u"driveType"].Number(), 2);
    EXPECT_EQ(policies[u"heldBy"][u"name"].String(), u"NoDriveTypeAutoRun");
    EXPECT_EQ(policies[u"heldBy"][u"hive"].String(), u"HKLM");
    EXPECT_EQ(policies[u"heldBy"][u"value"].Number(), 255);
    EXPECT_EQ(Strings(policies[u"damaged"], u"name"), std::vector<std::u16string>{u"LockSettings"});
    EXPECT_EQ(policies[u"ignoredLanguage"][u"code"].String(), u"XYZ");

    // A device is no drive: the user's switch for non-volume devices holds it.
    json =
        JsonReader::Parse(run({u"--device", u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}", u"--json"}).out);
    ASSERT_TRUE(json);
    // The machine's 0xFF is still set at this point and does not count for a device path. The next
    // run differs only by the user's value written below.
    EXPECT_TRUE((*json)[u"policy"][u"heldBy"].IsNull());
    registry.PutDword(kCurrentUser, policy::kWindowsExplorerPoliciesKey,
                      policy::kNoAutoplayForNonVolume, 1);
    json =
        JsonReader::Parse(run({u"--device", u"\\\\?\\USB#VID_7C4E&PID_00C8#1#{x}", u"--json"}).out);
    ASSERT_TRUE(json);
    // The name is expected in the letter case of the registry value, which is not that of the
    // constant kNoAutoplayForNonVolume.
    EXPECT_EQ((*json)[u"policy"][u"heldBy"][u"name"].String(), u"NoAutoplayfornonVolume");
    EXPECT_EQ((*json)[u"policy"][u"heldBy"][u"hive"].String(), u"HKCU");
}

// The two lengths lie on either side of the limit: 238 + 17 = 255 is still handed over, 239 + 17 =
// 256 is not. In both cases the entry claims the medium and the exit code stays the same.
TEST_F(CheckRunTest, ACommandTooLongForAnAtomIsShownAsNotHandedOver) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.abc;");
    // "[open(\"M:\" + name + ".abc\")]" is 17 characters around the name's stem.
    for (const std::size_t stem : {238u, 239u}) {
        // Starts again with an empty medium, otherwise the second round would also find the name
        // of the first. The assignment keeps the same object, which Run passes on.
        files = platform::FakeFileSearch();
        files.AddFile(u"M:\\" + std::u16string(stem, u'n') + u".abc");
        const JsonValue json = Json({u"M:\\"}, check::kExitClaimed);
        const JsonValue& candidate = json[u"candidates"][0];
        EXPECT_EQ(candidate[u"length"].Number(), static_cast<double>(stem + 17));
        EXPECT_EQ(candidate[u"handedOver"].Bool(), stem + 17 <= 255);
        // The text report must carry the remark for the long command and must not carry it for the
        // one that just fits.
        EXPECT_EQ(Run({u"M:\\"}).out.find(u"not handed over") != std::u16string::npos,
                  stem + 17 > 255);
    }
}

TEST_F(CheckRunTest, TheRegistryIsLeftAsItWas) {
    // An entry the agent's load would complete: no "Activ", no lists, "Files" as placeholder.
    const std::u16string path = kLauncher + u"Partial";
    registry.PutString(kCurrentUser, path, u"Name", u"Partial");
    registry.PutString(kCurrentUser, path, u"Prog", u"C:\\p.exe");
    registry.PutString(kCurrentUser, path, u"Files", u"-");
    // Goes through the three kinds of run, medium, lint and device, since each of them loads the
    // configuration.
    for (const auto& arguments : std::vector<std::vector<std::u16string>>{
             {u"M:\\"}, {u"--lint"}, {u"--device", kSensorPath}}) {
        const check::CheckOutput output = Run(arguments);
        // These runs may end with 0 or 1, depending on what they find. Only 2 would mean that the
        // run stopped before it did its work, which would make the checks below worthless.
        EXPECT_NE(output.exitCode, check::kExitUsage) << Narrow(output.err);
        EXPECT_FALSE(registry.GetValue(kCurrentUser, path, u"Activ").has_value());
        EXPECT_FALSE(registry.GetValue(kCurrentUser, path, u"Devs").has_value());
        EXPECT_EQ(registry.GetString(kCurrentUser, path, u"Files"), u"-");
        // The machine's launcher key was never put in, so finding it here would mean that reading
        // had created it.
        EXPECT_FALSE(registry.HasKey(kLocalMachine, kLauncher));
        // A handle left open by any of the runs would show up here.
        EXPECT_EQ(registry.OpenHandleCount(), 0u);
    }
    // The entry itself is loaded as the agent loads it: switched on.
    const JsonValue json = Json({u"M:\\"}, check::kExitNothing);
    // The missing "Activ" counts as switched on in the loaded entry, while the loop above showed
    // that the value is not written back.
    EXPECT_TRUE(json[u"entries"][0][u"active"].Bool());
}

// The product number 0x00C8 is 200 in decimal, and that decimal text is the key which device
// elements are compared with.
TEST_F(CheckRunTest, ADeviceTheDriverKnows) {
    usb.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor \u00e9");
    // The same number three times: switched off, with a leading zero, and as it should be. Only
    // the last one makes the entry a candidate. The comparison is one of texts, so "0200" is not
    // "200".
    PutEntry(kLocalMachine, u"Logger", u"Logger", u"", u"<0>200;<1>0200;<1>200;");
    PutEntry(kLocalMachine, u"Other", u"Other", u"", u"<1>300;");
    const JsonValue json = Json({u"--device", kSensorPath}, check::kExitClaimed);
    const JsonValue& device = json[u"device"];
    EXPECT_EQ(device[u"source"].String(), u"driver");
    EXPECT_EQ(device[u"vendorHex"].String(), u"7C4E");
    EXPECT_EQ(device[u"product"].Number(), 200);
    EXPECT_EQ(device[u"text"].String(), u"Sensor \u00e9");
    EXPECT_EQ(device[u"key"].String(), u"200");
    EXPECT_EQ(device[u"matchedPath"].String(), kSensorPath);  // unchanged: the driver knew it
    const JsonValue& devs = json[u"entries"][0][u"devs"];
    EXPECT_TRUE(devs[0][u"namesDevice"].IsNull());  // switched off: not compared
    EXPECT_FALSE(devs[1][u"namesDevice"].Bool());   // a leading zero never names it
    EXPECT_TRUE(devs[2][u"namesDevice"].Bool());
    EXPECT_FALSE(json[u"entries"][1][u"devs"][0][u"namesDevice"].Bool());
    ASSERT_EQ(json[u"candidates"].Items().size(), 1u);
    // The device's text and its path share one pair of quotes, with a tab between them.
    EXPECT_EQ(json[u"candidates"][0][u"command"].String(),
              u"[usbconnect(\"Sensor \u00e9\t" + kSensorPath + u"\")]");
    const std::u16string text = Run({u"--device", kSensorPath}).out;
    EXPECT_NE(text.find(u"switched off (it would name this device)"), std::u16string::npos);
    EXPECT_NE(text.find(u"the leading zero counts"), std::u16string::npos);
}

// No device is added to the USB fake, so whatever the tool knows must come from the path: first a
// path of the right vendor, then one of another vendor, then a text that is no device path.
TEST_F(CheckRunTest, ADeviceKnownOnlyByItsPathOrNotAtAll) {
    PutEntry(kLocalMachine, u"Logger", u"Logger", u"", u"<1>300;");
    const JsonValue fromPath = Json({u"--device", kOtherPath}, check::kExitClaimed);
    EXPECT_EQ(fromPath[u"device"][u"source"].String(), u"path");
    // PID_012C is 256 + 32 + 12 = 300 in decimal, the number in the entry's device list.
    EXPECT_EQ(fromPath[u"device"][u"key"].String(), u"300");
    // A path carries no descriptive text, so the text is empty.
    EXPECT_EQ(fromPath[u"device"][u"text"].String(), u"");
    // The path is expected in upper case here, unlike the device known to the driver, whose path
    // stays as given.
    EXPECT_EQ(fromPath[u"device"][u"matchedPath"].String(),
              u"\\\\?\\USB#VID_7C4E&PID_012C#6&1A2B3C4D&0&3#{70E6DA79-30F8-4927-A422-"
              u"29D2B9D98837}");

    // The product is again 012c, the 300 that the entry asks for, but the vendor is 1234 and not
    // 7C4E. The device gets no key, and the entry's element is therefore not compared at all:
    // null, not false.
    const JsonValue otherVendor =
        Json({u"--device", u"\\\\?\\usb#vid_1234&pid_012c#1#{x}"}, check::kExitNothing);
    EXPECT_EQ(otherVendor[u"device"][u"source"].String(), u"path");
    EXPECT_TRUE(otherVendor[u"device"][u"key"].IsNull());
    EXPECT_TRUE(otherVendor[u"entries"][0][u"devs"][0][u"namesDevice"].IsNull());

    // A text without any identity is still a proper argument. The run ends with "nothing", not
    // with a usage error.
    const JsonValue noIdentity = Json({u"--device", u"garbage"}, check::kExitNothing);
    EXPECT_EQ(noIdentity[u"device"][u"source"].String(), u"none");
    EXPECT_EQ(noIdentity[u"decision"].String(), u"none");
}

TEST_F(CheckRunTest, BadUsageEndsWithTwoAndSaysWhy) {
    // Among the cases are a missing argument, an empty one, two media, and a medium together with
    // --lint.
    const std::vector<std::vector<std::u16string>> cases = {
        {},           {u"--json"}, {u"--device"},        {u"--device", u""},
        {u"--bogus"}, {u""},       {u"M:\\", u"--lint"}, {u"M:\\", u"N:\\"},
    };
    for (const auto& arguments : cases) {
        const check::CheckOutput output = Run(arguments);
        EXPECT_EQ(output.exitCode, check::kExitUsage) << arguments.size();
        EXPECT_NE(output.err.find(u"usage:"), std::u16string::npos);
    }
    // With --json the error also arrives as a document that names the offending option and repeats
    // the exit code.
    const JsonValue json = Json({u"--bogus"}, check::kExitUsage);
    EXPECT_EQ(json[u"error"].String(), u"unknown option --bogus");
    EXPECT_EQ(json[u"exitCode"].Number(), 2);
}

// Argument lines as scripts and people type them: any order, "--", help and version, and the
// usage errors, each with its exit code and the kind of answer on which stream.
TEST_F(CheckRunTest, ArgumentLinesFollowTheConsoleConventions) {
    // One entry and one file on M: give the table both outcomes: M: ends with 0 and N:, where
    // there is no file, with 1.
    PutEntry(kCurrentUser, u"PicView", u"Picture Viewer", u"<1>*.jpg;");
    files.AddFile(u"M:\\pic.jpg");
    enum class Kind { kReport, kJson, kHelp, kVersion, kUsageError };
    struct Case {
        std::vector<std::u16string> arguments;
        int exitCode;
        Kind kind;
        std::u16string begins;  // the first line of standard output, when it is a report
    };
    // Some rows differ only in a detail. "-stick" alone is an unknown option, but after "--" it is
    // a medium and gets its backslash. "--device --json" lacks a path, because the option is not
    // taken for one. Help wins over an unknown option and ends with 0.
    const Case cases[] = {
        {{u"M:"}, 0, Kind::kReport, u"Medium M:\\"},
        {{u"--json", u"M:"}, 0, Kind::kJson, u""},
        {{u"M:", u"--json"}, 0, Kind::kJson, u""},
        {{u"N:"}, 1, Kind::kReport, u"Medium N:\\"},
        {{u"garbage", u"--device"}, 1, Kind::kReport, u"Device garbage"},
        {{u"--device", u"--", u"-odd"}, 1, Kind::kReport, u"Device -odd"},
        {{u"--", u"-stick"}, 1, Kind::kReport, u"Medium -stick\\"},
        {{u"--", u"--json"}, 1, Kind::kReport, u"Medium --json\\"},
        {{u"--lint"}, 1, Kind::kReport, u"1 subkeys checked"},  // its program is not there
        {{u"--help"}, 0, Kind::kHelp, u""},
        {{u"-h"}, 0, Kind::kHelp, u""},
        {{u"M:", u"--json", u"--help"}, 0, Kind::kHelp, u""},
        {{u"--bogus", u"-h"}, 0, Kind::kHelp, u""},
        {{u"--version"}, 0, Kind::kVersion, u""},
        {{u"--device", u"--json"}, 2, Kind::kUsageError, u""},
        {{u"--device"}, 2, Kind::kUsageError, u""},
        {{}, 2, Kind::kUsageError, u""},
        {{u"--bogus", u"M:"}, 2, Kind::kUsageError, u""},
        {{u"-stick"}, 2, Kind::kUsageError, u""},
        {{u"M:", u"N:"}, 2, Kind::kUsageError, u""},
        {{u"--lint", u"M:"}, 2, Kind::kUsageError, u""},
        {{u"--lint", u"--device", u"x"}, 2, Kind::kUsageError, u""},
        {{u"--", u""}, 2, Kind::kUsageError, u""},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::u16string& argument : c.arguments) {
            // The brackets make an empty argument visible as [] in a failure message.
            line += " [" + Narrow(argument) + "]";
        }
        SCOPED_TRACE(line);
        const check::CheckOutput output = Run(c.arguments);
        EXPECT_EQ(output.exitCode, c.exitCode) << Narrow(output.err);
        switch (c.kind) {
            case Kind::kReport:
                // Compares only the beginning, which shows how the arguments were understood; the
                // rest of the report is checked in other tests.
                EXPECT_TRUE(output.out.starts_with(c.begins)) << Narrow(output.out);
                EXPECT_EQ(output.err, u"");
                break;
            case Kind::kJson:
                EXPECT_TRUE(JsonReader::Parse(output.out).has_value()) << Narrow(output.out);
                EXPECT_EQ(output.err, u"");
                break;
            case Kind::kHelp:
                EXPECT_TRUE(output.out.starts_with(u"usage: prg517u-check")) << Narrow(output.out);
                EXPECT_NE(output.out.find(u"Exit code"), std::u16string::npos);
                EXPECT_EQ(output.err, u"");
                break;
            case Kind::kVersion:
                // The pieces join into one char16_t literal, since a string literal without a
                // prefix takes on the prefix of its neighbour.
                EXPECT_EQ(output.out, u"prg517u-check " FW_VERSION "\n");
                EXPECT_EQ(output.err, u"");
                break;
            case Kind::kUsageError:
                // With --json a script still gets a document: the error and the exit code.
                if (std::find(c.arguments.begin(), c.arguments.end(), u"--json") !=
                    c.arguments.end()) {
                    EXPECT_TRUE(JsonReader::Parse(output.out).has_value()) << Narrow(output.out);
                } else {
                    EXPECT_EQ(output.out, u"");
                }
                // The line break before "usage:" makes sure that a message stands in front of it
                // and that the usage text begins on its own line.
                EXPECT_NE(output.err.find(u"\nusage: prg517u-check"), std::u16string::npos)
                    << Narrow(output.err);
                break;
        }
    }
}

TEST_F(CheckRunTest, AConfigurationThatCannotBeReadEndsWithTwo) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.jpg;");
    // The key exists but its subkeys may not be listed. That must not pass for an empty
    // configuration, which the next test expects to be no error.
    registry.DenyAccess(kCurrentUser, kLauncher, platform::regaccess::kEnumerateSubKeys);
    const check::CheckOutput output = Run({u"--lint"});
    EXPECT_EQ(output.exitCode, check::kExitUsage);
    // The message has to say which of the two hives could not be read.
    EXPECT_NE(output.err.find(u"user part"), std::u16string::npos) << Narrow(output.err);
    EXPECT_EQ(Json({u"M:\\"}, check::kExitUsage)[u"exitCode"].Number(), 2);
}

TEST_F(CheckRunTest, NoConfigurationAtAllIsNoError) {
    EXPECT_EQ(Json({u"M:\\"}, check::kExitNothing)[u"entries"].Items().size(), 0u);
    // An empty configuration gives --lint no findings and so exit code 0, while a medium that
    // nothing claims ends with 1.
    EXPECT_EQ(Json({u"--lint"}, check::kExitClaimed)[u"findings"].Items().size(), 0u);
}

TEST_F(CheckRunTest, ControlCharactersOfNamesAreShownEscapedAndForgeNoLinesOfTheTextReport) {
    // A file name on the medium and an entry's name that try to end the report's lines, add
    // forged ones and steer the console.
    const std::u16string file = u"a\x1B[2Jb\r\nCandidates: 0\tc\x7F\x85\x2028.jpg";
    PutEntry(kCurrentUser, u"PicView", u"Viewer\nNothing claims it", u"<1>*.jpg;");
    files.AddFile(u"M:\\" + file);
    const check::CheckOutput output = Run({u"M:\\"});
    EXPECT_EQ(output.exitCode, 0) << Narrow(output.err);

    const std::u16string shown = u"a\\x1B[2Jb\\x0D\\x0ACandidates: 0\\x09c\\x7F\\x85\\u2028.jpg";
    EXPECT_NE(output.out.find(u"\"" + shown + u"\": taken"), std::u16string::npos)
        << Narrow(output.out);
    EXPECT_NE(output.out.find(u"(Viewer\\x0ANothing claims it)"), std::u16string::npos);
    std::size_t lines = 0;
    for (const char16_t c : output.out) {
        lines += c == u'\n' ? 1 : 0;
        // Allows the report's own line breaks and otherwise refuses everything below 0x20, the
        // range 0x7F to 0x9F and the line separator 0x2028.
        EXPECT_TRUE(c == u'\n' || (c >= 0x20 && (c < 0x7F || c > 0x9F) && c != 0x2028))
            << "a raw control character " << static_cast<int>(c);
    }
    // Every line of the report begins with one of its own words or an indent: none begins with a
    // text from the medium or the entry.
    std::size_t start = 0;
    // Cuts the report at its line breaks. If the file name's CR LF came through raw, "Candidates:
    // 0" would stand at the start of a line and fail here.
    for (std::size_t end = output.out.find(u'\n'); end != std::u16string::npos;
         start = end + 1, end = output.out.find(u'\n', start)) {
        const std::u16string line = output.out.substr(start, end - start);
        EXPECT_FALSE(line.starts_with(u"Candidates: 0")) << Narrow(line);
        EXPECT_FALSE(line.starts_with(u"Nothing claims it")) << Narrow(line);
    }
    // Makes sure there was a real report to look at; without any lines the loop above would pass.
    EXPECT_GT(lines, 5u);

    // The JSON document keeps the texts as they are, escaped by JSON's own rules.
    const JsonValue json = Json({u"M:\\"}, 0);
    EXPECT_EQ(json[u"candidates"].Items().at(0)[u"found"].String(), file);
}

// Three kinds of stored choice lie side by side: one that applies to the candidates, one that has
// gone stale and one that cannot be read. The report has to keep them apart.
TEST_F(CheckRunTest, TheUsersRememberedChoiceExplainsSeveralCandidatesAndIsNamedWhenDamaged) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.jpg;");
    PutEntry(kCurrentUser, u"B", u"B", u"<1>*.jpg;");
    PutEntry(kCurrentUser, u"Off", u"Off", u"<1>*.jpg;", u"", 0);
    files.AddFile(u"M:\\pic.jpg");
    // Remember takes loaded entries, so the configuration is read once here. The indexes below
    // follow the order of the keys: A is 0, B is 1, Off is 2.
    CVazezozeData config(registry);
    config.Load();
    CVazezozeDataArray ab;
    ab.AddCopy(config.entries.GetAt(0));
    ab.AddCopy(config.entries.GetAt(1));
    CVazezozeDataArray withOff;
    withOff.AddCopy(config.entries.GetAt(0));
    withOff.AddCopy(config.entries.GetAt(2));
    CRememberedChoices store(registry);
    ASSERT_TRUE(store.Remember(u"", ab, u"B"));
    // This choice starts Off, which is switched off, so it is reported as stale.
    ASSERT_TRUE(store.Remember(u"", withOff, u"Off"));
    // Written by hand past the store: a choice with nothing but a subject, which must be reported
    // as damaged under its id 7.
    registry.PutString(kCurrentUser, std::u16string(choices::kSectionPath) + u"\\7", u"Subject",
                       u"Floppy");

    const JsonValue json = Json({u"M:\\"}, check::kExitClaimed);
    EXPECT_EQ(json[u"decision"].String(), u"remembered");
    EXPECT_EQ(json[u"rememberedChoice"][u"id"].String(), u"1");
    EXPECT_EQ(json[u"rememberedChoice"][u"start"].String(), u"B");
    EXPECT_EQ(Strings(json[u"staleChoices"], u"id"), std::vector<std::u16string>{u"2"});
    EXPECT_EQ(Strings(json[u"damagedChoices"], u"id"), std::vector<std::u16string>{u"7"});

    const std::u16string text = Run({u"M:\\"}).out;
    EXPECT_NE(text.find(u"remembered choice \"1\" (\"always use this program\") names \"B\": the "
                        u"agent starts or activates it at once, without its window."),
              std::u16string::npos)
        << Narrow(text);
    EXPECT_NE(text.find(u"Remembered choice \"7\" cannot be read"), std::u16string::npos);
    // The tool reads: the stale choice is still there for the agent to drop.
    EXPECT_EQ(store.Read().choices.size(), 2u);

    // Without the choices the same candidates bring the chooser, and the document says so.
    ASSERT_TRUE(store.ForgetAll());
    const JsonValue without = Json({u"M:\\"}, check::kExitClaimed);
    EXPECT_EQ(without[u"decision"].String(), u"chooser");
    EXPECT_TRUE(without[u"rememberedChoice"].IsNull());
}

// The administrator's word goes before the user's: the report names both, and the decision is
// the policy's.
TEST_F(CheckRunTest, APolicyHoldsBackARememberedChoiceTooAndTheReportCarriesBoth) {
    PutEntry(kCurrentUser, u"A", u"A", u"<1>*.jpg;");
    PutEntry(kCurrentUser, u"B", u"B", u"<1>*.jpg;");
    files.AddFile(u"M:\\pic.jpg");
    CVazezozeData config(registry);
    config.Load();
    CVazezozeDataArray ab;
    ab.AddCopy(config.entries.GetAt(0));
    ab.AddCopy(config.entries.GetAt(1));
    // A temporary store is enough, since the choice is kept in the registry fake that the runs
    // below read.
    ASSERT_TRUE(CRememberedChoices(registry).Remember(u"", ab, u"B"));
    platform::FakeVolumes volumes;
    volumes.SetDrive(u'M', platform::drivetype::kRemovable);
    // Only the bit for type 2, removable drives: 1 << 2 = 4.
    registry.PutDword(kLocalMachine, policy::kExplorerPoliciesKey, policy::kNoDriveTypeAutoRun,
                      0x04);
    const auto run = [&](std::vector<std::u16string> arguments) {
        return check::RunCheck(arguments, {registry, files, devices, &volumes});
    };

    std::optional<JsonValue> json = JsonReader::Parse(run({u"M:\\", u"--json"}).out);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)[u"decision"].String(), u"held-back");
    // The choice is still reported although the policy decides, so a reader sees both reasons. It
    // is valid, and so it must not appear as stale.
    EXPECT_EQ((*json)[u"rememberedChoice"][u"start"].String(), u"B");
    EXPECT_TRUE((*json)[u"staleChoices"].Items().empty());
    EXPECT_EQ((*json)[u"policy"][u"heldBy"][u"name"].String(), u"NoDriveTypeAutoRun");

    const std::string out = Narrow(run({u"M:\\"}).out);
    EXPECT_NE(out.find("Held back by a policy"), std::string::npos) << out;
    // The wording differs from that of a choice that takes effect: here the report must not
    // promise that B starts at once.
    EXPECT_NE(out.find("remembered choice \"1\" names \"B\", which does not start by itself"),
              std::string::npos)
        << out;
}
