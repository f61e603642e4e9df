#include "app/SteckwartApp.h"

#include <optional>
#include <vector>

#include "config/Policies.h"
#include "config/RememberedChoices.h"
#include "fw_identity.h"
#include "platform/ascii.h"

using namespace platform;

namespace {

// Parents of the keys that "unregserver" removes, below HKEY_CURRENT_USER.
constexpr char16_t kProductKeyPath[] = FW_U16(FW_REGISTRY_ROOT "\\");
constexpr char16_t kProfileKeyPath[] = FW_U16(FW_PROFILE_ROOT);

}  // namespace

CommandLineSwitches ParseCommandLine(std::u16string_view arguments) {
    CommandLineSwitches switches;
    if (arguments.empty()) {
        return switches;
    }
    // The switches are plain ASCII words: only ASCII letters change case.
    const std::u16string lower = AsciiLower(arguments);
    auto contains = [&](std::u16string_view word) {
        return lower.find(word) != std::u16string::npos;
    };
    switches.manual = contains(u"manuell");
    switches.unregister = contains(u"unregserver");
    // Every "unregserver" also contains "regserver"; it must not count as both.
    switches.register_ = !switches.unregister && contains(u"regserver");
    switches.kill = contains(u"kill");
    return switches;
}

CSteckwartApp::CSteckwartApp(IRegistry& registry, IKernelObjects& kernelObjects,
                             const IProcessInfo& process)
    : registry_(registry),
      process_(process),
      switches_(ParseCommandLine(process.CommandLineArguments())),
      profile_(registry, steckwart::kCompanyKey, steckwart::kProfileName),
      stopEvent(kernelObjects) {
    if (switches_.Unattended()) {
        return;
    }
    Status lastError = kSuccess;
    instanceMutex = KernelObject(
        kernelObjects, kernelObjects.CreateNamedMutex(steckwart::kInstanceMutexName, &lastError));
    // The mutex is never waited on or owned: that it existed already is the whole message. A
    // mutex that another logon's agent keeps from us (access denied) counts as existing too; any
    // other failure leaves this copy running without protection against a second one.
    isFirstInstance = lastError != kAlreadyExists && lastError != kAccessDenied;
}

CSteckwartApp::~CSteckwartApp() = default;

bool CSteckwartApp::InitInstance() {
    // The installer actions first, each on its own: none of them looks at the single-instance
    // mutex, and "kill" only opens the stop event of an agent that runs.
    if (switches_.kill) {
        switch (stopEvent.SignalRunningAgent()) {
            case mcl::StopRequest::kSignalled:
                outcome_ = StartupOutcome::kSignalled;
                break;
            case mcl::StopRequest::kNoAgent:
                outcome_ = StartupOutcome::kNoAgentToStop;
                break;
            case mcl::StopRequest::kFailed:
                outcome_ = StartupOutcome::kSignalFailed;
                break;
        }
        return false;
    }
    if (switches_.register_) {
        outcome_ =
            RegisterAutostart(true) ? StartupOutcome::kRegistered : StartupOutcome::kRegisterFailed;
        return false;
    }
    if (switches_.unregister) {
        const bool removed = RegisterAutostart(false);
        RemoveUserSettings();
        outcome_ = removed ? StartupOutcome::kUnregistered : StartupOutcome::kUnregisterFailed;
        return false;
    }
    if (!isFirstInstance) {
        outcome_ = StartupOutcome::kAnotherInstanceRuns;
        return false;
    }

    // The agent's own stop event, which a later "kill" sets.
    stopEvent.OpenOrCreateStopEvent();

    // Short-circuit order matters: the automatic-start value is read only without "manuell", the
    // administrator's policy and then the per-user switch only when that value is there.
    const bool runWanted = switches_.manual || !IsAutostartRegistered() || AutomaticStartWanted();
    if (!runWanted) {
        outcome_ = StartupOutcome::kAutostartSwitchedOff;
        return false;
    }
    outcome_ = StartupOutcome::kRunsAgent;
    return false;
}

int CSteckwartApp::ExitInstance() {
    switch (outcome_) {
        case StartupOutcome::kSignalFailed:
        case StartupOutcome::kRegisterFailed:
        case StartupOutcome::kUnregisterFailed:
            return steckwart::kExitActionFailed;
        default:
            return steckwart::kExitNormal;
    }
}

bool CSteckwartApp::AutomaticStartWanted() {
    if (const std::optional<bool> forced = policy::ForcedAutomaticStart(registry_)) {
        return *forced;
    }
    return GetAutorunSetting() != 0;
}

std::uint32_t CSteckwartApp::GetAutorunSetting() {
    return profile_.GetInt(steckwart::kSettingsSection, steckwart::kAutorunValue, 1);
}

bool CSteckwartApp::SetAutorunSetting(int on) {
    return profile_.WriteInt(steckwart::kSettingsSection, steckwart::kAutorunValue,
                             on != 0 ? 1 : 0);
}

bool CSteckwartApp::IsAutostartRegistered() {
    RegKey key =
        OpenRegKey(registry_, kLocalMachine, steckwart::kRunKeyPath, regaccess::kQueryValue);
    if (!key) {
        return false;
    }
    std::uint32_t size = 0;
    return registry_.QueryValue(key.Get(), steckwart::kRunValueName, nullptr, nullptr, &size) ==
               kSuccess &&
           size > 0;
}

bool CSteckwartApp::RegisterAutostart(bool on) {
    std::u16string command;
    if (on) {
        std::vector<char16_t> buffer(steckwart::kModulePathCapacity, u'\0');
        Status lastError = kSuccess;
        std::uint32_t length =
            process_.ModuleFileName(buffer.data(), steckwart::kModulePathCapacity, &lastError);
        if (length == 0 || length >= steckwart::kModulePathCapacity) {
            // No path, or one cut short: registering it would start some other file at logon.
            return false;
        }
        // Only ASCII letters change case: any other character of the path stays as it is and
        // names the same file.
        const std::u16string path = AsciiUpper(std::u16string_view(buffer.data(), length));
        // Quoted: the system reads an unquoted path with blanks as a shorter program followed by
        // arguments ("C:\PROGRAM.EXE" before "C:\PROGRAM FILES\..."), and the rest of the path
        // would reach this program as switches.
        command = u"\"" + path + u"\"";
    }
    RegKey key = OpenRegKey(registry_, kLocalMachine, steckwart::kRunKeyPath, regaccess::kSetValue);
    if (!key) {
        // For example no administrator rights: nothing is written. A value to delete that is not
        // there is as asked all the same.
        return !on && !RunValueExists();
    }
    if (!on) {
        const Status deleted = registry_.DeleteValue(key.Get(), steckwart::kRunValueName);
        return deleted == kSuccess || deleted == kFileNotFound;
    }
    const std::vector<std::uint8_t> data = TextToRegBytes(command);
    return registry_.SetValue(key.Get(), steckwart::kRunValueName, regtype::kSz, data.data(),
                              static_cast<std::uint32_t>(data.size())) == kSuccess;
}

bool CSteckwartApp::RunValueExists() {
    RegHandle handle = kNoKey;
    const Status opened =
        registry_.OpenKey(kLocalMachine, steckwart::kRunKeyPath, regaccess::kQueryValue, &handle);
    if (opened != kSuccess) {
        // A key that cannot even be read is no proof that the value went; a missing one is.
        return opened != kFileNotFound;
    }
    const RegKey key(registry_, handle);
    std::uint32_t size = 0;
    return registry_.QueryValue(key.Get(), steckwart::kRunValueName, nullptr, nullptr, &size) !=
           kFileNotFound;
}

void CSteckwartApp::RemoveUserSettings() {
    // Sections an older version kept directly below the product key, then the sections of the
    // profile, then the profile key itself, which goes only when nothing else is left in it.
    DeleteUserKey(kProductKeyPath, u"Sprachen_DLLs");
    DeleteUserKey(kProductKeyPath, u"Landessprache");
    DeleteUserKey(kProductKeyPath, u"Settings");
    DeleteUserKey(kProfileKeyPath, u"Sprachen_DLLs");
    DeleteUserKey(kProfileKeyPath, u"Landessprache");
    DeleteUserKey(kProfileKeyPath, u"Settings");
    // The remembered choices, one subkey each, then their section.
    CRememberedChoices(registry_).ForgetAll();
    DeleteUserKey(kProfileKeyPath, choices::kSectionName);
    DeleteUserKey(kProductKeyPath, u"2.0");
}

bool CSteckwartApp::DeleteUserKey(std::u16string_view parentPath, std::u16string_view subkeyName) {
    RegKey parent = OpenRegKey(registry_, kCurrentUser, parentPath, regaccess::kAllAccess);
    if (!parent) {
        return true;
    }
    return registry_.DeleteKey(parent.Get(), subkeyName) == kSuccess;
}

bool CSteckwartApp::IsStopSignalled() {
    return stopEvent.Poll() == waitresult::kObject0;
}
