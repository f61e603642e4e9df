/*
 * Checks what a start of the application does: which words of the command line count, which
 * outcome start-up takes, what it leaves in the registry, and with which exit code and box it
 * ends. A World keeps the registry and the named kernel objects, and a Process is one start in it,
 * so processes of the same World meet through those names. Construction settles who is the first
 * instance, InitInstance takes the decision, LastOutcome tells it and ExitInstance turns it into
 * an exit code. Entry runs these steps in the entry point's order and turns exceptions into exit
 * codes.
 */
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AgentSession.h"
#include "app/AppMain.h"
#include "app/SteckwartApp.h"
#include "combib/mcl/MclError.h"
#include "config/Policies.h"
#include "fw_identity.h"
#include "platform/fake/kernel_objects_fake.h"
#include "platform/fake/message_box_fake.h"
#include "platform/fake/modules_fake.h"
#include "platform/fake/process_info_fake.h"
#include "platform/fake/registry_fake.h"
#include "support/forwarding_registry.h"
#include "support/text.h"

using namespace platform;

namespace {

constexpr std::u16string_view kRunKey = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::u16string_view kProduct = FW_U16(FW_REGISTRY_ROOT);
// The profile lies directly below the product key, as its subkey 2.0, so the product key cannot be
// emptied while the profile stays.
constexpr std::u16string_view kProfile = FW_U16(FW_PROFILE_ROOT);
constexpr std::u16string_view kSettings = FW_U16(FW_PROFILE_ROOT "\\Settings");
// Mixed case and a space on purpose: registration has to write the path in upper case and in
// quotes, and both show with this path.
constexpr std::u16string_view kExePath = u"C:\\Program Files\\Flinkwerk\\prg517u.exe";

// One machine with one user logon: the registry and the logon's kernel-object namespace.
struct World {
    // The Run key must be there from the start, because the application does not create it:
    // without it "regserver" fails.
    World() { registry.PutKey(kLocalMachine, kRunKey); }

    FakeRegistry registry;
    // Named objects live here while some process of the World holds a handle to them. This is how
    // a later start finds a running agent.
    FakeKernelNamespace logon;
};

// One start of the executable. Destroying it ends the process: the application object goes, then
// every handle the process still holds.
struct Process {
    // Each process gets a handle table of its own over the shared namespace, so its open handles
    // can be counted apart from those of other processes.
    Process(World& world, std::u16string arguments)
        : kernel(world.logon), info(std::move(arguments), std::u16string(kExePath)) {}

    // Kept apart from the constructor of Process, so that a test can change the module path or
    // plan a kernel failure before the application creates its first object.
    CSteckwartApp& Construct(World& world) {
        app = std::make_unique<CSteckwartApp>(world.registry, kernel, info);
        return *app;
    }

    // The application refers to kernel and info, so both must outlive it. Members are destroyed in
    // reverse order, and app as the last one goes first.
    FakeKernelObjects kernel;
    FakeProcessInfo info;
    std::unique_ptr<CSteckwartApp> app;
};

// Starts a process and runs its start-up decision; the process stays alive (an agent that ran
// would still be running).
std::unique_ptr<Process> Start(World& world, std::u16string arguments) {
    // The caller holds the process by the returned pointer; as long as it does, the mutex and the
    // events of that process stay in the World. Dropping the pointer ends the process.
    auto process = std::make_unique<Process>(world, std::move(arguments));
    process->Construct(world).InitInstance();
    return process;
}

// A whole invocation from construction to the end of the process.
StartupOutcome Invoke(World& world, std::u16string arguments) {
    // The outcome is read while the process still lives; the local pointer then ends it on return.
    // The caller therefore finds no handle of this process left, and a following Invoke is not
    // taken for a second copy.
    auto process = Start(world, std::move(arguments));
    process->app->ExitInstance();
    return process->app->LastOutcome();
}

// The default text names another folder than kExePath, so a value left alone and a value written
// anew can be told apart.
void PutRunValue(World& world, std::u16string_view text = u"\"C:\\OLD\\PRG517U.EXE\"") {
    world.registry.PutString(kLocalMachine, kRunKey, u"prg517u", text);
}

std::optional<std::u16string> RunValue(const World& world) {
    return world.registry.GetString(kLocalMachine, kRunKey, u"prg517u");
}

const char* Name(StartupOutcome outcome) {
    // Without a default branch a compiler can warn about an outcome that has no text here; the
    // question mark answers for values outside the enumeration.
    switch (outcome) {
        case StartupOutcome::kNotStarted:
            return "not started";
        case StartupOutcome::kSignalled:
            return "signalled";
        case StartupOutcome::kNoAgentToStop:
            return "no agent to stop";
        case StartupOutcome::kSignalFailed:
            return "signal failed";
        case StartupOutcome::kRegisterFailed:
            return "register failed";
        case StartupOutcome::kUnregisterFailed:
            return "unregister failed";
        case StartupOutcome::kAnotherInstanceRuns:
            return "another instance runs";
        case StartupOutcome::kRegistered:
            return "registered";
        case StartupOutcome::kUnregistered:
            return "unregistered";
        case StartupOutcome::kAutostartSwitchedOff:
            return "automatic start switched off";
        case StartupOutcome::kRunsAgent:
            return "ran the agent";
    }
    return "?";
}

// --- Command line ---

TEST(CommandLine, SwitchesAreWordsAnywhereInAnyCase) {
    // One row per command line, with the four switches expected from it. register_ carries its
    // underscore because register is a reserved word.
    struct Case {
        std::u16string_view arguments;
        bool manual, register_, unregister, kill;
    };
    // The words are searched as parts of the text, without regard to case, so MANUELLX counts as
    // manuell and the folder Skilled counts as kill. A word broken by a space does not count.
    // Several switches can be set at once; which of them wins is decided later, at start-up.
    const Case cases[] = {
        {u"", false, false, false, false},
        {u"   ", false, false, false, false},
        {u"/Manuell", true, false, false, false},
        {u"MANUELLX", true, false, false, false},
        {u"REGSERVER", false, true, false, false},
        {u"-regserver", false, true, false, false},
        {u"/UnRegServer", false, false, true, false},
        // "unregserver" contains "regserver" but never counts as it, wherever the other word is.
        {u"regserver /unregserver", false, false, true, false},
        {u"unregserverregserver", false, false, true, false},
        {u"regserve unreg server", false, false, false, false},
        {u"kill", false, false, false, true},
        {u"/KILL regserver manuell", true, true, false, true},
        {u"C:\\Users\\Skilled\\file.txt", false, false, false, true},
        {u"\"kill\"", false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        CommandLineSwitches switches = ParseCommandLine(c.arguments);
        EXPECT_EQ(switches.manual, c.manual);
        EXPECT_EQ(switches.register_, c.register_);
        EXPECT_EQ(switches.unregister, c.unregister);
        EXPECT_EQ(switches.kill, c.kill);
    }
}

// --- The outcome of every invocation ---

enum class RunValueState { kAbsent, kPresent, kZeroBytes, kDwordData };

// Each row sets up a World from the Run value, the user's Autorun setting and perhaps a running
// agent, then makes one whole invocation. The rows follow the order of the decision: kill, then
// the installer switches, then a running agent, then manuell, and last the Run value with the
// setting.
TEST(StartupDecision, EveryInvocationTakesTheOutcomeOfTheFirstRowThatApplies) {
    // Means that no Autorun value is written at all, which is different from writing 0.
    constexpr std::optional<std::uint32_t> kMissing;
    struct Case {
        std::u16string_view arguments;
        RunValueState runValue;
        std::optional<std::uint32_t> autorun;
        bool agentRuns;  // another process of the logon holds the single-instance mutex
        StartupOutcome expected;
    };
    using enum RunValueState;
    using O = StartupOutcome;
    // For a start without a switch the automatic start is off only if both hold: a Run value with
    // data and Autorun equal to 0. With Autorun 0 but no Run value the agent runs, and so it does
    // with a Run value and 0xFFFFFFFF, since anything but 0 means on.
    const Case cases[] = {
        // "kill" beats everything; without a running agent there is nothing to stop.
        {u"kill", kPresent, 0, true, O::kSignalled},
        {u"kill regserver", kAbsent, kMissing, true, O::kSignalled},
        {u"kill", kAbsent, kMissing, false, O::kNoAgentToStop},
        {u"kill regserver", kAbsent, kMissing, false, O::kNoAgentToStop},
        {u"/unregserver -KILL", kPresent, 1, false, O::kNoAgentToStop},
        {u"D:\\skill\\x", kPresent, 1, false, O::kNoAgentToStop},
        // A start that would run the agent ends silently while one runs.
        {u"", kAbsent, kMissing, true, O::kAnotherInstanceRuns},
        {u"manuell", kAbsent, kMissing, true, O::kAnotherInstanceRuns},
        // Installer switches act whether an agent runs or not, also when the user switched the
        // automatic start off.
        {u"regserver", kAbsent, kMissing, true, O::kRegistered},
        {u"/UnRegServer", kPresent, 1, true, O::kUnregistered},
        {u"REGSERVER", kAbsent, kMissing, false, O::kRegistered},
        {u"-regserver", kPresent, 0, false, O::kRegistered},
        {u"regserver manuell", kPresent, 0, false, O::kRegistered},
        {u"/UnRegServer", kPresent, 1, false, O::kUnregistered},
        {u"unregserver", kPresent, 0, false, O::kUnregistered},
        {u"unregserver regserver", kAbsent, kMissing, false, O::kUnregistered},
        // "manuell" runs the agent whatever the setting.
        {u"manuell", kPresent, 0, false, O::kRunsAgent},
        {u"/MaNuElL", kPresent, 0, false, O::kRunsAgent},
        // No switch: the automatic-start value and the per-user setting decide.
        {u"", kPresent, 0, false, O::kAutostartSwitchedOff},
        {u"/other words", kPresent, 0, false, O::kAutostartSwitchedOff},
        {u"", kDwordData, 0, false, O::kAutostartSwitchedOff},  // content is not examined
        {u"", kAbsent, kMissing, false, O::kRunsAgent},
        {u"", kAbsent, 0, false, O::kRunsAgent},
        {u"", kZeroBytes, 0, false, O::kRunsAgent},  // a value without data counts as absent
        {u"", kPresent, kMissing, false, O::kRunsAgent},
        {u"", kPresent, 1, false, O::kRunsAgent},
        {u"", kPresent, 0xFFFFFFFF, false, O::kRunsAgent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments) + " run value " + std::to_string(int(c.runValue)) +
                     (c.agentRuns ? ", agent runs" : ""));
        // A new World per row: values, keys or objects left by one invocation would change the
        // outcome of the next.
        World world;
        switch (c.runValue) {
            case kAbsent:
                break;
            case kPresent:
                PutRunValue(world);
                break;
            case kZeroBytes:
                // The value exists but has no data, unlike kAbsent, where nothing is written.
                world.registry.PutValue(kLocalMachine, kRunKey, u"prg517u", regtype::kSz, {});
                break;
            case kDwordData:
                // Four bytes of another type, all zero. The value counts as present because it has
                // data, whatever its type and content.
                world.registry.PutDword(kLocalMachine, kRunKey, u"prg517u", 0);
                break;
        }
        // Asks whether the row gives a setting, not what it is; a setting of 0 is written too.
        if (c.autorun) {
            world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", *c.autorun);
        }
        // Declared outside the if so that the agent lives until the end of the row and holds its
        // mutex during the invocation below.
        std::unique_ptr<Process> agent;
        if (c.agentRuns) {
            // Started with "manuell", because a plain start would not run in a World whose row
            // switches the automatic start off.
            agent = Start(world, u"manuell");
            ASSERT_EQ(agent->app->LastOutcome(), StartupOutcome::kRunsAgent);
        }
        StartupOutcome outcome = Invoke(world, std::u16string(c.arguments));
        EXPECT_EQ(outcome, c.expected) << Name(outcome) << " instead of " << Name(c.expected);
    }
}

// Compares the log of registry queries with the reads each start needs. The Autorun setting is
// asked for only when a Run value is there, and a start that finds an agent running reads neither
// of them.
TEST(StartupDecision, ReadsOnlyWhatTheDecisionNeedsInItsOrder) {
    struct Case {
        std::u16string_view arguments;
        bool runValue;
        bool agentRuns;
        std::vector<std::u16string> reads;
    };
    // The log names a read by the last part of its key and the value, joined by a colon.
    const std::u16string run = u"Run:prg517u";
    const std::u16string autorun = u"Settings:Autorun";
    const Case cases[] = {
        {u"manuell", true, false, {}},
        {u"", false, false, {run}},
        {u"", true, false, {run, autorun}},
        // The installer switches read nothing: they do not ask whether the agent would run.
        {u"regserver", false, false, {}},
        {u"regserver", true, false, {}},
        {u"unregserver", true, false, {}},
        {u"unregserver manuell", true, false, {}},
        {u"kill", true, false, {}},
        {u"", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        World world;
        if (c.runValue) {
            PutRunValue(world);
        }
        std::unique_ptr<Process> agent;
        if (c.agentRuns) {
            agent = Start(world, u"manuell");
        }
        // Cleared after the preparation, so that the log holds the queries of the invocation
        // alone.
        world.registry.ClearQueryLog();
        Invoke(world, std::u16string(c.arguments));
        EXPECT_EQ(world.registry.QueryLog(), c.reads);
    }
}

// The policy may stand under the machine, under the user or under both. If the machine has one it
// decides, otherwise the user's policy does, and the user's own Autorun comes last. A policy
// concerns the automatic start alone: "manuell" and the installer switches act as before.
TEST(StartupDecision, TheAdministratorsAutomaticStartWinsOverTheUsersSwitch) {
    constexpr std::optional<std::uint32_t> kUnset;
    struct Case {
        std::u16string_view arguments;
        std::optional<std::uint32_t> machine, user;  // the policy's values
        std::uint32_t autorun;                       // the user's switch
        StartupOutcome expected;
    };
    using O = StartupOutcome;
    // In the fifth row the machine says 0 and the user's policy 1, and the start stays off; in the
    // sixth the values are swapped and the agent runs although Autorun is 0.
    const Case cases[] = {
        {u"", 1, kUnset, 0, O::kRunsAgent},
        {u"", kUnset, 1, 0, O::kRunsAgent},
        {u"", 0, kUnset, 1, O::kAutostartSwitchedOff},
        {u"", kUnset, 0, 1, O::kAutostartSwitchedOff},
        {u"", 0, 1, 0, O::kAutostartSwitchedOff},  // the machine's decides
        {u"", 1, 0, 0, O::kRunsAgent},
        {u"manuell", 0, kUnset, 0, O::kRunsAgent},  // a start by hand still works
        {u"regserver", 0, kUnset, 1, O::kRegistered},
    };
    for (const Case& c : cases) {
        // 9 stands for a policy that is not set, since 0 and 1 are both used as values.
        SCOPED_TRACE(Narrow(c.arguments) + " machine " + std::to_string(c.machine.value_or(9)) +
                     " user " + std::to_string(c.user.value_or(9)));
        World world;
        // Without a Run value the agent would run whatever Autorun says, and the rows could not
        // show which setting wins.
        PutRunValue(world);
        world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", c.autorun);
        // A policy of 0 has to be written as well, so this tests the optional and not the number.
        if (c.machine) {
            world.registry.PutDword(kLocalMachine, policy::kAgentKey, policy::kAutomaticStart,
                                    *c.machine);
        }
        if (c.user) {
            world.registry.PutDword(kCurrentUser, policy::kAgentKey, policy::kAutomaticStart,
                                    *c.user);
        }
        const StartupOutcome outcome = Invoke(world, std::u16string(c.arguments));
        EXPECT_EQ(outcome, c.expected) << Name(outcome) << " instead of " << Name(c.expected);
    }
}

TEST(StartupDecision, ReadingTheSettingCreatesItsSection) {
    World world;
    PutRunValue(world);
    // The setting is missing and reads as 1, so the agent runs although there is a Run value.
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kRunsAgent);
    // Start-up opened the section for the setting and thereby created it; the value itself stays
    // absent, so the default is not stored.
    EXPECT_TRUE(world.registry.HasKey(kCurrentUser, kSettings));
    EXPECT_FALSE(world.registry.GetValue(kCurrentUser, kSettings, u"Autorun"))
        << "a read writes nothing";
}

// For these starts the decision falls before any registry work. The installer words that follow
// "kill" in two of them must have no effect.
TEST(StartupDecision, KillAndASecondCopyTouchNoRegistryKey) {
    for (const auto& [arguments, agentRuns] :
         {std::pair{u"kill regserver", false}, std::pair{u"kill unregserver", true},
          std::pair{u"manuell", true}, std::pair{u"", true}}) {
        SCOPED_TRACE(Narrow(arguments));
        World world;
        // A text that registration would never write, so that both a rewritten and a deleted value
        // would show.
        PutRunValue(world, u"marker");
        world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", 0);
        // One of the sections that removing the user's settings deletes. It would be gone if the
        // "unregserver" after "kill" were carried out.
        world.registry.PutKey(kCurrentUser, FW_U16(FW_REGISTRY_ROOT "\\Landessprache"));
        std::unique_ptr<Process> agent;
        if (agentRuns) {
            agent = Start(world, u"manuell");
        }
        Invoke(world, arguments);
        EXPECT_EQ(RunValue(world), u"marker");
        EXPECT_EQ(world.registry.GetDword(kCurrentUser, kSettings, u"Autorun"), 0u);
        EXPECT_TRUE(
            world.registry.HasKey(kCurrentUser, FW_U16(FW_REGISTRY_ROOT "\\Landessprache")));
    }
}

// --- Automatic start ---

TEST(Autostart, RegserverWritesTheQuotedUpperCasePath) {
    World world;
    // An older value under the same name, which registration has to replace. The value Other
    // beside it belongs to another program and must stay.
    PutRunValue(world, u"C:\\OLD\\PRG517U.EXE");
    world.registry.PutString(kLocalMachine, kRunKey, u"Other", u"other.exe");
    EXPECT_EQ(Invoke(world, u"/regserver"), StartupOutcome::kRegistered);
    // The quotes keep the path together at its space when the system runs it as a command line.
    const std::u16string expected = u"\"C:\\PROGRAM FILES\\FLINKWERK\\PRG517U.EXE\"";
    std::optional<RegValue> value = world.registry.GetValue(kLocalMachine, kRunKey, u"prg517u");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, regtype::kSz);
    // The data is UTF-16 and includes the terminating zero: the text has 40 characters, so 41
    // units of two bytes make 82 bytes.
    EXPECT_EQ(value->data.size(), (expected.size() + 1) * 2) << "text and its terminator";
    EXPECT_EQ(RunValue(world), expected);
    EXPECT_EQ(world.registry.GetString(kLocalMachine, kRunKey, u"Other"), u"other.exe");
}

// A shortened path would make the Run value start nothing or another program, so registration
// fails and writes nothing unless it has the whole path.
TEST(Autostart, APathThatCannotBeReadWhollyIsNotRegistered) {
    struct Case {
        std::u16string path;
        Status failure;
        bool written;
    };
    // Three characters for the drive, 250 letters and a backslash make 254. With "x.exe" the path
    // has 259 characters and with "xy.exe" 260, the two sides of the limit.
    const std::u16string prefix = u"C:\\" + std::u16string(250, u'a') + u"\\";
    const Case cases[] = {
        {prefix + u"x.exe", kSuccess, true},                    // 259 characters: fits
        {prefix + u"xy.exe", kSuccess, false},                  // 260: cut short
        {prefix + std::u16string(300, u'b'), kSuccess, false},  // far too long
        {u"C:\\prg517u.exe", kAccessDenied, false},             // no path at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        World world;
        // Not made with Start, because path and failure must be set before the application is
        // constructed and asks for them.
        Process process(world, u"regserver");
        process.info.modulePath = c.path;
        process.info.failure = c.failure;
        process.Construct(world).InitInstance();
        EXPECT_EQ(process.app->LastOutcome(),
                  c.written ? StartupOutcome::kRegistered : StartupOutcome::kRegisterFailed);
        // A failed action is reported through the exit code, which is what an installer can read.
        EXPECT_EQ(process.app->ExitInstance(),
                  c.written ? steckwart::kExitNormal : steckwart::kExitActionFailed);
        EXPECT_EQ(RunValue(world).has_value(), c.written);
    }
}

// Without the rights to the Run key nothing is written and the action says so; the user's part
// of "unregserver" goes all the same, and a value that is not there is as "unregserver" asks.
TEST(Autostart, AnUnopenableRunKeyFailsTheActionThatNeedsIt) {
    struct Case {
        const char* what;
        std::u16string_view arguments;
        bool runKey;
        std::optional<std::u16string_view> runValue;
        std::uint32_t denied;  // access to the Run key that the user lacks
        StartupOutcome expected;
    };
    using O = StartupOutcome;
    // Registration needs both the key and the right to write. Unregistration fails only if the
    // value is there, or cannot be seen to be absent, and cannot be deleted: with no write access
    // but no value either it succeeds, because its goal is already reached.
    const Case cases[] = {
        {"no write access", u"regserver", true, u"marker", regaccess::kSetValue,
         O::kRegisterFailed},
        {"no Run key", u"regserver", false, {}, 0, O::kRegisterFailed},
        {"value there", u"unregserver", true, u"marker", regaccess::kSetValue,
         O::kUnregisterFailed},
        {"nor readable", u"unregserver", true, u"marker",
         regaccess::kSetValue | regaccess::kQueryValue, O::kUnregisterFailed},
        {"value not there", u"unregserver", true, {}, regaccess::kSetValue, O::kUnregistered},
        {"no Run key", u"unregserver", false, {}, 0, O::kUnregistered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments) + ", " + c.what);
        World world;
        // World has created the key, so a row without one takes it away again.
        if (!c.runKey) {
            world.registry.DeleteKey(kLocalMachine, kRunKey);
        }
        if (c.runValue) {
            PutRunValue(world, *c.runValue);
        }
        if (c.denied != 0) {
            world.registry.DenyAccess(kLocalMachine, kRunKey, c.denied);
        }
        // Gives the user a profile, so that the check at the end can see "unregserver" remove it.
        world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", 1);
        Process process(world, std::u16string(c.arguments));
        process.Construct(world).InitInstance();
        EXPECT_EQ(process.app->LastOutcome(), c.expected) << Name(process.app->LastOutcome());
        // Unregistered is the one successful outcome among the rows; the others end with the code
        // for a failed action.
        EXPECT_EQ(process.app->ExitInstance(), c.expected == O::kUnregistered
                                                   ? steckwart::kExitNormal
                                                   : steckwart::kExitActionFailed);
        // The value is as it was in all rows: the failing ones must not touch it, and the two
        // successful ones began without it.
        EXPECT_EQ(RunValue(world),
                  c.runValue ? std::optional<std::u16string>(*c.runValue) : std::nullopt);
        EXPECT_EQ(world.registry.HasKey(kLocalMachine, kRunKey), c.runKey)
            << "the key is not created";
        // The user's settings go independently of the Run value, so they are gone even in the rows
        // where deleting the value failed.
        if (c.arguments == u"unregserver") {
            EXPECT_FALSE(world.registry.HasKey(kCurrentUser, kProfile))
                << "the user's part still goes";
        }
    }
}

TEST(Autostart, AnUnreadableRunKeyCountsAsNoValue) {
    World world;
    PutRunValue(world);
    world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", 0);
    // Value and setting together would switch the start off. As the value cannot be read, it
    // counts as absent and the setting has no say.
    world.registry.DenyAccess(kLocalMachine, kRunKey, regaccess::kQueryValue);
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kRunsAgent);
}

TEST(Autostart, UnregserverDeletesOnlyItsValueAndToleratesItsAbsence) {
    World world;
    PutRunValue(world);
    world.registry.PutString(kLocalMachine, kRunKey, u"Other", u"other.exe");
    EXPECT_EQ(Invoke(world, u"unregserver"), StartupOutcome::kUnregistered);
    EXPECT_FALSE(RunValue(world));
    EXPECT_EQ(world.registry.GetString(kLocalMachine, kRunKey, u"Other"), u"other.exe");
    // The second removal finds neither the value nor the user's settings and still counts as done,
    // so an uninstaller may repeat it.
    EXPECT_EQ(Invoke(world, u"unregserver"), StartupOutcome::kUnregistered);
}

// Reading and writing the setting without any start-up decision: the application is constructed,
// but InitInstance is not called.
TEST(Autostart, TheSettingReadsOneWhenMissingAndWritesZeroOrOne) {
    World world;
    Process process(world, u"");
    CSteckwartApp& app = process.Construct(world);
    EXPECT_EQ(app.GetAutorunSetting(), 1u);
    EXPECT_TRUE(app.SetAutorunSetting(0));
    EXPECT_EQ(world.registry.GetDword(kCurrentUser, kSettings, u"Autorun"), 0u);
    EXPECT_EQ(app.GetAutorunSetting(), 0u);
    // Writing turns every number but 0 into 1: both 5 and -1 are stored as 1, so the registry
    // holds no other number through this call.
    EXPECT_TRUE(app.SetAutorunSetting(5));
    EXPECT_EQ(world.registry.GetDword(kCurrentUser, kSettings, u"Autorun"), 1u);
    EXPECT_TRUE(app.SetAutorunSetting(-1));
    EXPECT_EQ(app.GetAutorunSetting(), 1u);

    // With the section gone and no right to create it below the profile, writing must fail and say
    // so. Reading falls back to its default of 1 instead of failing.
    world.registry.DeleteKey(kCurrentUser, kSettings);
    world.registry.DenyAccess(kCurrentUser, kProfile, regaccess::kCreateSubKey);
    EXPECT_FALSE(app.SetAutorunSetting(0));
    EXPECT_EQ(app.GetAutorunSetting(), 1u);
}

// An administrator who switched the automatic start off for a user and locked the section keeps
// it off: the agent reads the switch with read rights alone.
TEST(Autostart, ASwitchInASectionTheUserMayOnlyReadStillCounts) {
    World world;
    PutRunValue(world);
    world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", 0);
    // Setting values is denied, reading is not. Opening the section with write rights would fail
    // here, and the setting would then wrongly read as 1.
    world.registry.DenyAccess(kCurrentUser, kSettings, regaccess::kSetValue);
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kAutostartSwitchedOff);
    Process process(world, u"");
    CSteckwartApp& app = process.Construct(world);
    EXPECT_EQ(app.GetAutorunSetting(), 0u);
    EXPECT_FALSE(app.SetAutorunSetting(1)) << "the lock holds for writes";
    EXPECT_EQ(world.registry.GetDword(kCurrentUser, kSettings, u"Autorun"), 0u);
}

// --- Removing the user's settings ---

// Records which key each deletion names below which opened parent, and with which rights the
// parent was opened.
class DeletionLog final : public ForwardingRegistry {
public:
    using ForwardingRegistry::ForwardingRegistry;

    // Passes the call on first, because the handle exists only after success. The table then
    // remembers name and rights under that handle; assigning overwrites what an earlier key with
    // the same handle value left behind.
    Status OpenKey(RegHandle parent, std::u16string_view subKey, std::uint32_t access,
                   RegHandle* result) override {
        Status status = ForwardingRegistry::OpenKey(parent, subKey, access, result);
        if (status == kSuccess) {
            opened_[*result] = {std::u16string(subKey), access};
        }
        return status;
    }
    // Writes the attempt down before passing it on, so deletions that fail are in the list too. A
    // line reads "parent | subkey"; " !" at its end marks a parent opened with other rights than
    // all access, and "?" a parent that did not come from OpenKey.
    Status DeleteKey(RegHandle parent, std::u16string_view subKey) override {
        auto it = opened_.find(parent);
        std::u16string where = it == opened_.end() ? u"?" : it->second.first;
        bool allAccess = it != opened_.end() && it->second.second == regaccess::kAllAccess;
        deletions.push_back(where + u" | " + std::u16string(subKey) + (allAccess ? u"" : u" !"));
        return ForwardingRegistry::DeleteKey(parent, subKey);
    }

    std::vector<std::u16string> deletions;

private:
    std::map<RegHandle, std::pair<std::u16string, std::uint32_t>> opened_;
};

// The product key with the sections of an older version, the profile with its sections (a
// remembered choice among them), two launcher entries of the user and one of the machine.
void PutUserSettings(FakeRegistry& registry) {
    // The same section names stand under both keys, with different content, so a removal has to
    // clear each place separately.
    for (std::u16string_view section : {u"Sprachen_DLLs", u"Landessprache", u"Settings"}) {
        registry.PutString(kCurrentUser, std::u16string(kProduct) + u"\\" + std::u16string(section),
                           u"x", u"old");
        registry.PutString(kCurrentUser, std::u16string(kProfile) + u"\\" + std::u16string(section),
                           u"x", u"new");
    }
    // Viewer and Player are launcher entries directly below the product key, next to the old
    // sections. Removal must tell them apart by name and leave them.
    registry.PutString(kCurrentUser, std::u16string(kProduct) + u"\\Viewer", u"Name", u"Viewer");
    registry.PutString(kCurrentUser, std::u16string(kProduct) + u"\\Player", u"Prog", u"p.exe");
    registry.PutString(kLocalMachine, std::u16string(kProduct) + u"\\Scanner", u"Name", u"Scan");
    // The same profile section in the machine's part of the registry; a removal that used the
    // wrong root would take it.
    registry.PutString(kLocalMachine, std::u16string(kProfile) + u"\\Settings", u"x", u"machine");
    // A choice is a subkey of Choices, so Choices cannot be deleted before it.
    registry.PutString(kCurrentUser, std::u16string(kProfile) + u"\\Choices\\1", u"Start",
                       u"Viewer");
}

TEST(RemoveUserSettings, DeletesTheKeysInOrderThroughParentsOpenedWithAllAccess) {
    World world;
    PutUserSettings(world.registry);
    // The application works on the log, which passes everything on to the registry of the World;
    // the results are then checked there directly.
    DeletionLog log(world.registry);
    FakeKernelObjects kernel(world.logon);
    FakeProcessInfo info;
    CSteckwartApp app(log, kernel, info);
    app.RemoveUserSettings();
    // Product ends with a backslash and profile does not, as the log keeps the name of the parent
    // exactly as it was passed to OpenKey.
    const std::u16string product = FW_U16(FW_REGISTRY_ROOT "\\");
    const std::u16string profile = FW_U16(FW_PROFILE_ROOT);
    // A key with subkeys cannot be deleted, which dictates the order: the choice before Choices,
    // and the sections and Choices before the profile, which goes last as the subkey 2.0 of the
    // product key. No line ends in " !", so all the parents were opened with all access.
    const std::vector<std::u16string> expected = {
        product + u" | Sprachen_DLLs", product + u" | Landessprache", product + u" | Settings",
        profile + u" | Sprachen_DLLs", profile + u" | Landessprache", profile + u" | Settings",
        profile + u"\\Choices | 1",    profile + u" | Choices",       product + u" | 2.0",
    };
    EXPECT_EQ(log.deletions, expected);
    EXPECT_EQ(world.registry.SubkeyNames(kCurrentUser, kProduct),
              (std::vector<std::u16string>{u"Player", u"Viewer"}))
        << "launcher entries stay";
    EXPECT_EQ(
        world.registry.GetString(kCurrentUser, std::u16string(kProduct) + u"\\Viewer", u"Name"),
        u"Viewer");
    EXPECT_TRUE(world.registry.HasKey(kLocalMachine, std::u16string(kProduct) + u"\\Scanner"));
    EXPECT_TRUE(world.registry.HasKey(kLocalMachine, std::u16string(kProfile) + u"\\Settings"))
        << "the machine's keys are not the user's settings";
}

TEST(RemoveUserSettings, EachDeletionStandsOnItsOwnAndNoneIsRecursive) {
    const std::u16string product(kProduct);
    const std::u16string profile(kProfile);
    struct Case {
        const char* what;
        bool withSettings;  // PutUserSettings first
        std::function<void(FakeRegistry&)> prepare;
        std::vector<std::u16string> productLeft;  // subkeys left below the product key
        bool profileStays;
        std::vector<std::u16string> profileLeft;  // subkeys left below the profile
    };
    // One deletion that fails does not stop the following ones. The old Sprachen_DLLs that may not
    // be deleted stays alone while the whole profile goes. A subkey Inner holds back
    // Landessprache, and this in turn holds back the profile, yet the profile's other sections are
    // gone. Wherever the profile stays, 2.0 is left below the product key.
    const Case cases[] = {
        {"no product key at all", false, [](FakeRegistry&) {}, {}, false, {}},
        {"launcher entries only",
         false,
         [&](FakeRegistry& r) {
             r.PutKey(kCurrentUser, product + u"\\Viewer");
             r.PutKey(kCurrentUser, product + u"\\Player");
         },
         {u"Player", u"Viewer"},
         false,
         {}},
        {"an old section that may not be deleted",
         true,
         [&](FakeRegistry& r) {
             r.DenyAccess(kCurrentUser, product + u"\\Sprachen_DLLs", regaccess::kDelete);
         },
         {u"Player", u"Sprachen_DLLs", u"Viewer"},
         false,
         {}},
        {"a profile section with a subkey of its own",
         true,
         [&](FakeRegistry& r) { r.PutKey(kCurrentUser, profile + u"\\Landessprache\\Inner"); },
         {u"2.0", u"Player", u"Viewer"},
         true,
         {u"Landessprache"}},
        {"a foreign key in the profile",
         true,
         [&](FakeRegistry& r) { r.PutKey(kCurrentUser, profile + u"\\Recent"); },
         {u"2.0", u"Player", u"Viewer"},
         true,
         {u"Recent"}},
        {"a profile that may not be opened",
         true,
         [&](FakeRegistry& r) { r.DenyAccess(kCurrentUser, profile, regaccess::kAllAccess); },
         {u"2.0", u"Player", u"Viewer"},
         true,
         {u"Choices", u"Landessprache", u"Settings", u"Sprachen_DLLs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        if (c.withSettings) {
            PutUserSettings(world.registry);
        }
        c.prepare(world.registry);
        FakeKernelObjects kernel(world.logon);
        FakeProcessInfo info;
        CSteckwartApp app(world.registry, kernel, info);
        app.RemoveUserSettings();
        // A key that does not exist has an empty list of subkeys, so this also fits the row
        // without a product key.
        EXPECT_EQ(world.registry.SubkeyNames(kCurrentUser, kProduct), c.productLeft);
        EXPECT_EQ(world.registry.HasKey(kCurrentUser, kProfile), c.profileStays);
        EXPECT_EQ(world.registry.SubkeyNames(kCurrentUser, kProfile), c.profileLeft);
        // Refused openings and deletions must not leave a parent key open either.
        EXPECT_EQ(world.registry.OpenHandleCount(), 0u);
    }
}

// The answers differ on purpose for two kinds of absence: without the parent there is nothing to
// do and the answer is true, while a missing key below an existing parent counts as a failed
// deletion.
TEST(RemoveUserSettings, DeleteUserKeyAnswersWhetherNothingIsLeftToDelete) {
    World world;
    world.registry.PutKey(kCurrentUser, u"Software\\P\\Empty");
    world.registry.PutKey(kCurrentUser, u"Software\\P\\Full\\Child");
    FakeKernelObjects kernel(world.logon);
    FakeProcessInfo info;
    CSteckwartApp app(world.registry, kernel, info);
    EXPECT_TRUE(app.DeleteUserKey(u"Software\\P", u"Empty"));
    EXPECT_FALSE(world.registry.HasKey(kCurrentUser, u"Software\\P\\Empty"));
    EXPECT_TRUE(app.DeleteUserKey(u"Software\\Missing", u"Empty")) << "no parent, nothing to do";
    EXPECT_FALSE(app.DeleteUserKey(u"Software\\P", u"Empty")) << "the key is not there";
    // Full has a subkey, so it is refused and left whole; a caller has to delete the children
    // itself first.
    EXPECT_FALSE(app.DeleteUserKey(u"Software\\P", u"Full")) << "not recursive";
    EXPECT_TRUE(world.registry.HasKey(kCurrentUser, u"Software\\P\\Full\\Child"));
}

// --- Single instance ---

TEST(SingleInstance, OnlyTheFirstProcessOfTheLogonIsFirst) {
    World world;
    auto first = std::make_unique<Process>(world, u"");
    // Fixed at construction: a first copy that starts its decision later is still the first.
    CSteckwartApp& firstApp = first->Construct(world);
    // Constructed after the first process, but nobody has called InitInstance yet. Being first
    // must not depend on who decides earlier.
    Process second(world, u"");
    EXPECT_TRUE(firstApp.IsFirstInstance());
    EXPECT_FALSE(second.Construct(world).IsFirstInstance());
    firstApp.InitInstance();
    EXPECT_EQ(firstApp.LastOutcome(), StartupOutcome::kRunsAgent);

    // The mutex lives while any process holds it: the second copy keeps it after the first ends.
    first.reset();
    // The temporary process lives to the end of this statement. Its own handle on the mutex is
    // gone before the next check and cannot falsify it.
    EXPECT_FALSE(Process(world, u"").Construct(world).IsFirstInstance());
    // Ends the last application that holds the mutex, so the name becomes free and the next
    // process is first again.
    second.app.reset();
    EXPECT_TRUE(Process(world, u"").Construct(world).IsFirstInstance());
}

TEST(SingleInstance, AMutexThatCannotBeOpenedMeansAnotherAgent) {
    World world;
    auto agent = Start(world, u"manuell");
    // The agent has to run first, since only an existing mutex can be denied.
    ASSERT_TRUE(world.logon.DenyAccess(steckwart::kInstanceMutexName));
    // The denied mutex shows that somebody holds it, so the start gives way instead of running a
    // second agent.
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kAnotherInstanceRuns);
}

TEST(SingleInstance, AMutexThatCannotBeCreatedLeavesTheAgentUnprotected) {
    World world;
    Process process(world, u"");
    // Fails the one creation in this process. The failure does not belong to the namespace, so the
    // copy started further down can create its mutex normally.
    process.kernel.FailNext(FakeKernelObjects::Call::kCreateNamedMutex, kNotEnoughMemory);
    CSteckwartApp& app = process.Construct(world);
    // Without a mutex there is no sign of another agent. The start prefers to run without
    // protection against a second copy to not running at all.
    EXPECT_TRUE(app.IsFirstInstance());
    app.InitInstance();
    EXPECT_EQ(app.LastOutcome(), StartupOutcome::kRunsAgent);
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kRunsAgent) << "a second copy runs as well";
}

// --- Stop signal ---

TEST(StopSignal, KillSignalsTheRunningAgentOnce) {
    World world;
    auto agent = Start(world, u"");
    CSteckwartApp& app = *agent->app;
    EXPECT_FALSE(app.IsStopSignalled());
    // The signal comes from another process of the same World and reaches the agent through the
    // named stop event.
    EXPECT_EQ(Invoke(world, u"kill"), StartupOutcome::kSignalled);
    EXPECT_TRUE(app.IsStopSignalled());
    EXPECT_FALSE(app.IsStopSignalled()) << "the answer consumed the signal";

    // Two kills before the next look stop the agent once.
    Invoke(world, u"-kill");
    // An event is either set or not and does not count: the second kill finds it already set, so
    // one look consumes both.
    Invoke(world, u"KILL");
    EXPECT_TRUE(app.IsStopSignalled());
    EXPECT_FALSE(app.IsStopSignalled());

    // "kill" does not take the agent's place: later starts still find it running.
    EXPECT_TRUE(app.IsFirstInstance());
    EXPECT_EQ(Invoke(world, u""), StartupOutcome::kAnotherInstanceRuns);
    EXPECT_FALSE(app.IsStopSignalled()) << "a second copy does not signal";
}

// A "kill" that created the event itself could stop an agent started later. It therefore opens
// existing objects only, and afterwards neither name exists.
TEST(StopSignal, KillWithoutAnAgentLeavesNoSignalForALaterStart) {
    World world;
    EXPECT_EQ(Invoke(world, u"kill"), StartupOutcome::kNoAgentToStop);
    EXPECT_FALSE(world.logon.Exists(mcl::kStopEventName));
    EXPECT_FALSE(world.logon.Exists(steckwart::kInstanceMutexName));
    auto agent = Start(world, u"");
    EXPECT_EQ(agent->app->LastOutcome(), StartupOutcome::kRunsAgent);
    EXPECT_FALSE(agent->app->IsStopSignalled());
}

TEST(StopSignal, AStopSignalIsSeenThroughTheNarrowInterface) {
    World world;
    auto agent = Start(world, u"");
    // The same application seen through the interface that the rest of the agent uses to poll;
    // both ways must ask the same event.
    IStopSignal& signal = *agent->app;
    Invoke(world, u"kill");
    EXPECT_TRUE(signal.IsStopSignalled());
}

TEST(StopSignal, TheProcessClosesItsObjectsAtItsEnd) {
    World world;
    auto agent = Start(world, u"");
    // An installer action ends with one handle, its unnamed event. A running agent holds the named
    // event instead of that one, and the mutex besides, hence two and not three.
    EXPECT_EQ(agent->kernel.OpenHandleCount(), 2u) << "the mutex and the named stop event only";
    agent->app.reset();
    EXPECT_EQ(agent->kernel.OpenHandleCount(), 0u);
    EXPECT_FALSE(world.logon.Exists(steckwart::kInstanceMutexName));
    EXPECT_FALSE(world.logon.Exists(mcl::kStopEventName));
}

// --- The run of the agent ---

// A language module the agent accepts, in the agent's folder.
void InstallGerman(FakeModules& modules) {
    // The module has to carry the expected version, and its name must lie in the folder of
    // kExePath, where the agent looks for it.
    FakeModuleImage image;
    image.versionExport = WritesVersion(FW_U16(FW_MODULE_VERSION));
    image.strings = {{201, u"&Info über Steckwart..."}};
    modules.AddFile(u"C:\\Program Files\\Flinkwerk\\prg517u_DEU.dll", std::move(image));
}

// One invocation as the entry point runs it, from the construction of the application to the exit
// code: the start-up decision, and for a run of the agent the language module and a main window
// that runs `whileRunning`; a failure on the way ends it as the entry point ends it.
struct Entry {
    // Runs one start in the order of the entry point. Whatever is thrown on the way, from the
    // construction to the running window, ends in the same handler, which destroys the application
    // and returns the exit code of the failure. The caller can examine the process afterwards,
    // because its kernel and info outlive the application.
    int Run(World& world, Process& process, platform::FakeModules& modules,
            platform::IMessageBox& box,
            const std::function<void(CSteckwartApp&)>& whileRunning = {}) {
        try {
            // Inside the try block, so that a fault planted here is handled like one from the
            // constructor.
            if (beforeConstruction) {
                beforeConstruction();
            }
            CSteckwartApp& app = process.Construct(world);
            app.InitInstance();
            if (app.LastOutcome() == StartupOutcome::kRunsAgent) {
                // The session lives in this block alone: its module is released before
                // ExitInstance, or while the stack unwinds if the window throws.
                CAgentSession session(modules, messages);
                // Without a module no window runs, but the start still goes through the clean-up
                // and ExitInstance and does not count as a fatal failure.
                if (session.LoadLanguageModule(app.Profile())) {
                    ++windowRuns;
                    if (whileRunning) {
                        whileRunning(app);
                    }
                }
            }
            ++classCleanUps;
            // Taken before the application is destroyed, as it is the application that knows the
            // code.
            const int code = app.ExitInstance();
            process.app.reset();
            return code;
        } catch (...) {
            // Destroyed before the failure is reported: a box may stand open for a long time, and
            // the mutex and events should not be held meanwhile.
            process.app.reset();
            // Whether a box is shown is decided from the process information, because the
            // application is gone here and may never have been constructed.
            return ReportFatalFailure(std::current_exception(), box,
                                      FailureNoticeFor(process.info));
        }
    }

    std::function<void()> beforeConstruction;
    FakeMessageBox messages;  // the session's
    int windowRuns = 0;
    int classCleanUps = 0;
};

// Whole invocations of a world with the German module installed.
struct SessionWorld : World {
    SessionWorld() { InstallGerman(modules); }

    // Hides the free function of the same name, so a test that wants a plain invocation inside
    // this World has to write ::Invoke.
    void Invoke(std::u16string arguments,
                const std::function<void(CSteckwartApp&)>& whileRunning = {}) {
        Process process(*this, std::move(arguments));
        FakeMessageBox box;
        entry.Run(*this, process, modules, box, whileRunning);
    }

    FakeModules modules;
    // One Entry for all invocations of the World, so its counters add up over them.
    Entry entry;
    // Short names for the members of entry; they are bound on initialisation and so must stand
    // after it.
    int& windowRuns = entry.windowRuns;
    int& classCleanUps = entry.classCleanUps;
    FakeMessageBox& messages = entry.messages;
};

TEST(AgentRun, OnlyAStartThatRunsTheAgentLoadsAModuleAndEveryExitCleansUp) {
    SessionWorld world;
    PutRunValue(world);
    // Together with the Run value this switches the automatic start off, so the start without
    // arguments in the loop does not run the agent.
    world.registry.PutDword(kCurrentUser, kSettings, u"Autorun", 0);
    for (const char16_t* arguments : {u"", u"kill", u"regserver", u"/unregserver"}) {
        world.Invoke(arguments);
    }
    EXPECT_EQ(world.windowRuns, 0);
    EXPECT_TRUE(world.modules.LoadLog().empty());
    EXPECT_TRUE(world.messages.shown.empty());
    // One clean-up for each of the four starts, although none of them opened a window.
    EXPECT_EQ(world.classCleanUps, 4);

    // The "/unregserver" before has removed the settings and the Run value; "manuell" runs the
    // agent without asking for either.
    world.Invoke(u"manuell");
    EXPECT_EQ(world.windowRuns, 1);
    EXPECT_EQ(world.classCleanUps, 5);
}

TEST(AgentRun, TheMainWindowsPollSeesAKillOnceAndConsumesIt) {
    SessionWorld world;
    std::vector<bool> polls;
    // The function runs in place of the main window, while the agent's process and its named event
    // are alive.
    world.Invoke(u"manuell", [&](CSteckwartApp& app) {
        IStopSignal& stop = app.Context().stopSignal;
        polls.push_back(stop.IsStopSignalled());
        ::Invoke(world, u"kill");  // an uninstaller's "kill" while the agent runs
        polls.push_back(stop.IsStopSignalled());
        polls.push_back(stop.IsStopSignalled());
    });
    EXPECT_EQ(world.windowRuns, 1);
    // Nothing before the kill, the signal once after it, and nothing again, because the look that
    // saw the signal also reset it.
    EXPECT_EQ(polls, (std::vector<bool>{false, true, false}));
}

// --- The fatal kernel-object error ---

// Runs one invocation as the entry point does and answers its exit code.
int RunThroughEntry(World& world, Process& process, FakeMessageBox& box) {
    // No language module is installed, so a start that would run the agent ends without a window.
    // The session reports to a message box of its own, so box receives fatal failures only.
    FakeModules modules;
    return Entry().Run(world, process, modules, box);
}

TEST(FatalKernelObjectError, AStopEventThatCanNeitherBeOpenedNorCreatedEndsTheProcessWithABox) {
    struct Case {
        const char* what;
        std::function<void(World&, FakeKernelObjects& holder)> prepare;
        Status status;
    };
    // Two ways to block the name of the stop event: an event that exists but may not be opened,
    // and an object of another kind under the same name. Each gives its own status, which must
    // appear in the text of the box.
    const Case cases[] = {
        {"held by another user's process",
         [](World& world, FakeKernelObjects& holder) {
             Status ignored;
             holder.CreateNamedEvent(mcl::kStopEventName, false, false, &ignored);
             world.logon.DenyAccess(mcl::kStopEventName);
         },
         kAccessDenied},
        {"the name taken by a mutex",
         [](World&, FakeKernelObjects& holder) {
             Status ignored;
             holder.CreateNamedMutex(mcl::kStopEventName, &ignored);
         },
         kInvalidHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        // Stands for the other process. It has to live through the run, since a named object
        // vanishes with its last handle.
        FakeKernelObjects holder(world.logon);
        c.prepare(world, holder);
        Process process(world, u"manuell");
        FakeMessageBox box;
        EXPECT_EQ(RunThroughEntry(world, process, box), steckwart::kExitKernelObjectError);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, mcl::FormatMclError(c.status, 65));
        // The mask keeps the icon bits of the message box style; buttons and other flags are not
        // compared.
        EXPECT_EQ(box.shown[0].style & 0xF0u, mbstyle::kIconError);
        EXPECT_EQ(process.kernel.OpenHandleCount(), 0u);
    }
}

TEST(FatalKernelObjectError, AnUnnamedEventThatCannotBeCreatedEndsTheProcessBeforeTheMutex) {
    World world;
    Process process(world, u"");
    // The unnamed event is the first object the constructor creates, so the process has nothing to
    // give back when it fails.
    process.kernel.FailNext(FakeKernelObjects::Call::kCreateUnnamedEvent, kNotEnoughMemory);
    FakeMessageBox box;
    EXPECT_EQ(RunThroughEntry(world, process, box), steckwart::kExitKernelObjectError);
    ASSERT_EQ(box.shown.size(), 1u);
    // The status stands twice in the text, as eight hexadecimal digits and as a decimal number in
    // brackets: not enough memory is 8 in both.
    EXPECT_EQ(box.shown[0].text,
              u"CMcl Library Win32 Error 0x00000008(8) at ..\\COMBIB\\MCL\\CMclEvent line 23\n");
    EXPECT_FALSE(world.logon.Exists(steckwart::kInstanceMutexName));
}

TEST(FatalKernelObjectError, OrdinaryOutcomesEndWithExitCodeZeroAndNoBox) {
    // "kill" without an agent belongs here too: having nothing to stop is a normal end, not a
    // failed action.
    for (std::u16string arguments : {u"", u"kill", u"regserver", u"unregserver"}) {
        World world;
        Process process(world, arguments);
        FakeMessageBox box;
        EXPECT_EQ(RunThroughEntry(world, process, box), steckwart::kExitNormal);
        EXPECT_TRUE(box.shown.empty());
    }
}

// --- Installer actions against whatever another process holds under the agent's names ---

// Another process (an agent, or anyone who wants to hold up an installation) holds objects under
// the agent's names. The installer actions do their work, or fail with an exit code, and never
// raise (which would show a box); they create no named object of their own.
TEST(InstallerActions, ObjectsHeldUnderTheAgentsNamesNeitherStopNorHoldThem) {
    using Hold = std::function<void(World&, FakeKernelObjects&)>;
    // The holders do not look at the status, but the calls require a place for it.
    Status ignored = kSuccess;
    const Hold mutexOfTheAgent = [&](World&, FakeKernelObjects& holder) {
        holder.CreateNamedMutex(steckwart::kInstanceMutexName, &ignored);
    };
    const Hold mutexDenied = [&](World& world, FakeKernelObjects& holder) {
        holder.CreateNamedMutex(steckwart::kInstanceMutexName, &ignored);
        world.logon.DenyAccess(steckwart::kInstanceMutexName);
    };
    // The name exists, but as the wrong kind of object, so opening it as an event fails with an
    // error rather than with "not found".
    const Hold mutexUnderTheEventsName = [&](World&, FakeKernelObjects& holder) {
        holder.CreateNamedMutex(mcl::kStopEventName, &ignored);
    };
    const Hold eventDenied = [&](World& world, FakeKernelObjects& holder) {
        holder.CreateNamedEvent(mcl::kStopEventName, false, false, &ignored);
        world.logon.DenyAccess(mcl::kStopEventName);
    };
    const Hold eventUnderTheMutexsName = [&](World&, FakeKernelObjects& holder) {
        holder.CreateNamedEvent(steckwart::kInstanceMutexName, false, false, &ignored);
    };
    struct Case {
        const char* what;
        // Refers to one of the functions above, which live until the end of the test.
        const Hold& hold;
        std::u16string_view arguments;
        StartupOutcome expected;
        int exitCode;
    };
    using O = StartupOutcome;
    const int ok = steckwart::kExitNormal;
    const int failed = steckwart::kExitActionFailed;
    // Registration and unregistration succeed in all rows, since they use neither name. "kill"
    // looks for the event: if it does not exist there is no agent to stop, even if the mutex is
    // held, and the exit is normal; if it exists but cannot be used, signalling has failed and the
    // exit code says so.
    const Case cases[] = {
        {"the agent's mutex", mutexOfTheAgent, u"regserver", O::kRegistered, ok},
        {"the agent's mutex", mutexOfTheAgent, u"unregserver", O::kUnregistered, ok},
        {"the agent's mutex", mutexOfTheAgent, u"kill", O::kNoAgentToStop, ok},
        {"a mutex denied", mutexDenied, u"regserver", O::kRegistered, ok},
        {"a mutex denied", mutexDenied, u"unregserver", O::kUnregistered, ok},
        {"a mutex under the event's name", mutexUnderTheEventsName, u"regserver", O::kRegistered,
         ok},
        {"a mutex under the event's name", mutexUnderTheEventsName, u"unregserver",
         O::kUnregistered, ok},
        {"a mutex under the event's name", mutexUnderTheEventsName, u"kill", O::kSignalFailed,
         failed},
        {"an event denied", eventDenied, u"regserver", O::kRegistered, ok},
        {"an event denied", eventDenied, u"kill", O::kSignalFailed, failed},
        {"an event under the mutex's name", eventUnderTheMutexsName, u"regserver", O::kRegistered,
         ok},
        {"an event under the mutex's name", eventUnderTheMutexsName, u"kill", O::kNoAgentToStop,
         ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments) + " with " + c.what);
        World world;
        // Gives the removal something to delete, so the check below does not pass by mere absence.
        if (c.arguments == u"unregserver") {
            PutRunValue(world);
        }
        FakeKernelObjects holder(world.logon);
        c.hold(world, holder);
        Process process(world, std::u16string(c.arguments));
        CSteckwartApp& app = process.Construct(world);
        app.InitInstance();  // raises nothing: a CMclError would end the test here
        EXPECT_EQ(app.LastOutcome(), c.expected) << Name(app.LastOutcome());
        EXPECT_EQ(app.ExitInstance(), c.exitCode);
        // The action holds nothing under the agent's names, so it cannot block a start of the
        // agent that happens at the same time.
        EXPECT_EQ(process.kernel.OpenHandleCount(), 1u) << "its own unnamed event only";
        if (c.arguments == u"regserver") {
            EXPECT_EQ(RunValue(world), u"\"C:\\PROGRAM FILES\\FLINKWERK\\PRG517U.EXE\"");
        } else if (c.arguments == u"unregserver") {
            EXPECT_FALSE(RunValue(world));
        }
    }
}

// An installer's action may run where nobody can answer a box: a failure of its own ends it with
// the exit code alone. Every other start still shows the box.
TEST(InstallerActions, AFatalFailureShowsNoBoxToAnUnattendedAction) {
    struct Case {
        std::u16string_view arguments;
        bool box;
    };
    // Decided by the command line alone: the three installer switches run unattended, while a
    // start by hand or at logon has a user in front of it.
    const Case cases[] = {
        {u"regserver", false}, {u"/UnRegServer", false}, {u"kill", false}, {u"manuell", true},
        {u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.arguments));
        World world;
        Process process(world, std::u16string(c.arguments));
        // The same failure for all rows; it strikes in the constructor, before a start-up decision
        // could tell what kind of start this is.
        process.kernel.FailNext(FakeKernelObjects::Call::kCreateUnnamedEvent, kNotEnoughMemory);
        FakeMessageBox box;
        EXPECT_EQ(RunThroughEntry(world, process, box), steckwart::kExitKernelObjectError);
        EXPECT_EQ(box.shown.size(), c.box ? 1u : 0u);
        EXPECT_EQ(FailureNoticeFor(process.info),
                  c.box ? FailureNotice::kBox : FailureNotice::kExitCodeOnly);
        // An unexpected exception keeps to the rule as well: with this notice it yields its exit
        // code and adds no box to the count from before.
        EXPECT_EQ(ReportFatalFailure(std::make_exception_ptr(std::bad_alloc()), box,
                                     FailureNotice::kExitCodeOnly),
                  steckwart::kExitUnexpectedError);
        EXPECT_EQ(box.shown.size(), c.box ? 1u : 0u);
    }
}

// Whatever else goes wrong on the way, the run ends with an error box of its own and exit code
// 1, never with an exception into the system's frames; the box does not wait for a module.
TEST(UnexpectedError, AnyOtherExceptionEndsTheRunWithTheGenericBox) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        bool duringRun;  // thrown by the running agent rather than by the construction
    };
    // Two standard exceptions and a plain number. The number shows that the handler must catch
    // everything, not just classes derived from std::exception.
    const Case cases[] = {
        {"no memory at construction", [] { throw std::bad_alloc(); }, false},
        {"a library's exception while running", [] { throw std::runtime_error("x"); }, true},
        {"not even an exception class", [] { throw 42; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionWorld world;
        Process process(world, u"manuell");
        FakeMessageBox box;
        Entry entry;
        // The function for the running window is passed in any case, but with a fault before the
        // construction the run does not get that far.
        if (!c.duringRun) {
            entry.beforeConstruction = c.fault;
        }
        const int exitCode =
            entry.Run(world, process, world.modules, box, [&](CSteckwartApp&) { c.fault(); });
        EXPECT_EQ(exitCode, 1);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, steckwart::kUnexpectedErrorText);
        EXPECT_EQ(box.shown[0].style & 0xF0u, mbstyle::kIconError);
        // The exception left the application half way through its work, and still the handler has
        // released its mutex and events.
        EXPECT_EQ(process.kernel.OpenHandleCount(), 0u) << "the application was destroyed";
        // The session was unwound before the handler ran, and with it the language module.
        EXPECT_EQ(world.modules.LoadedCount(), 0u) << "the module went with it";
    }
}

// A message box that cannot be shown (no memory for it) does not turn the defined end into a
// crash either.
TEST(UnexpectedError, ABoxThatFailsInTurnLeavesTheExitCode) {
    // Fails the way a real box might when memory is short, which is also when the failure being
    // reported may be a lack of memory.
    struct ThrowingBox final : IMessageBox {
        int Show(std::u16string_view, std::u16string_view, std::uint32_t) override {
            throw std::bad_alloc();
        }
    };
    ThrowingBox box;
    // The notice is left out, so the default applies and the box is really asked for. Its
    // exception must stay inside ReportFatalFailure, which answers the same code as if the box had
    // been shown.
    EXPECT_EQ(ReportFatalFailure(std::make_exception_ptr(std::bad_alloc()), box), 1);
}

}  // namespace
