#pragma once
// The application object. Every start of the executable passes through its start-up decision,
// whoever starts it: the system at logon (through the automatic-start value), the user through a
// shortcut with "manuell", an installer with "regserver" or "unregserver", an uninstaller with
// "kill". Only the first copy within one user logon ever runs the agent; every other invocation
// performs its installer action or ends at once. The run itself is the entry point's: it reads
// the decision and, when it is kRunsAgent, runs the agent on the application's context.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/AgentSession.h"
#include "combib/mcl/MclEvent.h"
#include "combib/mcl/StopSignal.h"
#include "fw_identity.h"
#include "platform/kernel_objects.h"
#include "platform/process_info.h"
#include "platform/registry.h"
#include "profile/AppProfile.h"
#include "profile/AutorunSetting.h"

namespace steckwart {
// In the session's own namespace: one agent per user logon. The system gives the object a
// security descriptor that only this user may open (platform::IKernelObjects).
inline constexpr char16_t kInstanceMutexName[] = FW_U16("Local\\" FW_MUTEX);
// Automatic start at logon, machine-wide.
inline constexpr char16_t kRunKeyPath[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kRunValueName[] = u"prg517u";
// The per-user settings root and the per-user automatic-start switch.
inline constexpr char16_t kCompanyKey[] = FW_U16(FW_REGISTRY_COMPANY);
inline constexpr char16_t kProfileName[] = FW_U16(FW_PROFILE_NAME);
inline constexpr char16_t kSettingsSection[] = u"Settings";
inline constexpr char16_t kAutorunValue[] = u"Autorun";
// The executable's path is read into a buffer of this many characters.
inline constexpr std::uint32_t kModulePathCapacity = 260;
// Exit codes of the process.
inline constexpr int kExitNormal = 0;             // every other outcome of the start-up decision
inline constexpr int kExitKernelObjectError = 1;  // a kernel object could not be obtained
inline constexpr int kExitUnexpectedError = 1;    // any other failure that ended the run
inline constexpr int kExitActionFailed = 2;       // "regserver", "unregserver" or "kill" failed
// What the user is told about such a failure; the language module may not be loaded yet.
inline constexpr char16_t kUnexpectedErrorText[] =
    u"The program met an unexpected error and has to end.";
}  // namespace steckwart

// The switches of one invocation. Each is a word found anywhere in the lower-cased arguments.
struct CommandLineSwitches {
    bool manual = false;      // "manuell": run the agent even when the user switched it off
    bool register_ = false;   // "regserver", unless "unregserver" is there too
    bool unregister = false;  // "unregserver"
    bool kill = false;        // "kill": stop the running agent, and nothing else

    // An installer's or uninstaller's action: nobody may be there to answer a box, and the
    // action neither waits for nor defers to a running copy.
    bool Unattended() const { return register_ || unregister || kill; }
};
CommandLineSwitches ParseCommandLine(std::u16string_view arguments);

// Which way the start-up decision went.
enum class StartupOutcome {
    kNotStarted,            // InitInstance has not run
    kSignalled,             // "kill": the stop signal was set
    kNoAgentToStop,         // "kill": no agent of this logon holds the stop event
    kSignalFailed,          // "kill": the name is held by something this run cannot signal
    kAnotherInstanceRuns,   // an agent runs in this logon already: nothing was done
    kRegistered,            // "regserver": the automatic-start value was written
    kRegisterFailed,        // "regserver": the value could not be written
    kUnregistered,          // "unregserver": the value and the user's settings were removed
    kUnregisterFailed,      // "unregserver": the value is still there (settings went anyway)
    kAutostartSwitchedOff,  // an automatic start that the user or the administrator switched off
    kRunsAgent,             // the agent is to run
};

class CSteckwartApp : public IStopSignal, public IAutorunSetting {
public:
    // Creates the unnamed event that the stop event replaces later (raises CMclError when the
    // system gives none), then, unless the invocation is an installer's action, the
    // single-instance mutex. An installer's action creates no named object: it must not be
    // taken for a running agent by an agent that starts meanwhile.
    CSteckwartApp(platform::IRegistry& registry, platform::IKernelObjects& kernelObjects,
                  const platform::IProcessInfo& process);
    ~CSteckwartApp() override;
    CSteckwartApp(const CSteckwartApp&) = delete;
    CSteckwartApp& operator=(const CSteckwartApp&) = delete;

    // The start-up decision and the installer actions it takes (LastOutcome tells which). Answers
    // false in every case: what runs after it is the agent's run, when the outcome is
    // kRunsAgent, and the end of the process. The installer actions ("kill", "regserver",
    // "unregserver") never wait, never raise for a named object and ignore the single-instance
    // mutex: whatever another process holds under the agent's names cannot steer them. Only a
    // start that is to run the agent opens the stop event, and raises CMclError when it can be
    // neither opened nor created.
    bool InitInstance();
    // Answers the process exit code: kExitActionFailed for a failed installer action, otherwise
    // kExitNormal.
    int ExitInstance();

    // What the running agent gets of the application.
    AgentContext Context() { return AgentContext{profile_, *this, *this}; }

    // The per-user switch "Settings"/"Autorun": 0 means an automatic start does not run the
    // agent; missing counts as 1.
    std::uint32_t GetAutorunSetting() override;
    // Writes the switch as 1 (`on` non-zero) or 0; false when the write failed.
    bool SetAutorunSetting(int on) override;

    // Whether an automatic start runs the agent: as the administrator forces it, else as the
    // user's switch says.
    bool AutomaticStartWanted();
    // Whether the automatic-start value holds any data. Neither its type nor its content count.
    bool IsAutostartRegistered();
    // Writes (`on`) or deletes the automatic-start value. True when the value is as asked
    // afterwards: written, or not there (deleted, or missing before). A key that does not open
    // for lack of rights is left alone and answers false, unless the value to delete is not
    // there anyway.
    bool RegisterAutostart(bool on);
    // Whether the automatic-start value may still be there: false only when the key or the value
    // is known to be missing.
    bool RunValueExists();
    // The clean-up of "unregserver": the settings sections and the profile key, each deletion on
    // its own, none recursive. Launcher entries stay.
    void RemoveUserSettings();
    // Deletes one key without subkeys below HKEY_CURRENT_USER. True when the parent does not
    // open or the deletion succeeded.
    bool DeleteUserKey(std::u16string_view parentPath, std::u16string_view subkeyName);

    // Whether the stop signal is set; a yes consumes it. A failed wait counts as no.
    bool IsStopSignalled() override;

    bool IsFirstInstance() const { return isFirstInstance; }
    StartupOutcome LastOutcome() const { return outcome_; }
    CAppProfile& Profile() { return profile_; }

private:
    platform::IRegistry& registry_;
    const platform::IProcessInfo& process_;
    const CommandLineSwitches switches_;
    // The settings root; a profile object touches the registry only when it is used.
    CAppProfile profile_;
    StartupOutcome outcome_ = StartupOutcome::kNotStarted;

    // Declared in this order so that construction creates the event before the mutex and
    // destruction closes the mutex before the event.
    CMclEvent stopEvent;
    platform::KernelObject instanceMutex;
    bool isFirstInstance = true;
};
