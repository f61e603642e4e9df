// The custom actions of prg517u.msi. The package carries this DLL in its Binary table; Windows
// Installer loads it from there for the action, and nothing of it is installed.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <memory>
#include <string_view>

#include "msi/stop_agent.h"

namespace {

// The agent's own names: its main window's class, its single-instance mutex and its stop event.
// They are plain names, so they are those of the logon that this action runs in.
constexpr wchar_t kWindowClass[] = L"PRG_517_WNDCLASS";
constexpr wchar_t kMutexName[] = L"Steckwart_517_MUTEX_6EFBDED4_601F_11D1_A89A_0060977B4134";
constexpr wchar_t kStopEventName[] = L"KillVazezoze-433994B5-4650-46de-934A-734EF578BD08";

struct KernelHandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using KernelHandle = std::unique_ptr<void, KernelHandleCloser>;

// A Windows Installer handle (a number, not a pointer), closed when it goes.
class MsiRecord {
public:
    explicit MsiRecord(MSIHANDLE handle) : handle_(handle) {}
    MsiRecord(const MsiRecord&) = delete;
    MsiRecord& operator=(const MsiRecord&) = delete;
    ~MsiRecord() {
        if (handle_ != 0) {
            ::MsiCloseHandle(handle_);
        }
    }
    MSIHANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

private:
    MSIHANDLE handle_;
};

// The agent of the logon that runs the action. An object that this account may not open belongs
// to someone else, whom the stop event could not reach either: it counts as not there, and
// Windows Installer deals with the files that such an agent holds as with any file in use.
class LogonAgent final : public msi_actions::AgentPresence {
public:
    bool Present() override {
        if (::FindWindowW(kWindowClass, nullptr) != nullptr) {
            return true;
        }
        const KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName));
        return mutex != nullptr;
    }
    void SignalStop() override {
        const KernelHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopEventName));
        if (event) {
            ::SetEvent(event.get());
        }
    }
    void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }
};

// The stop wait from the AGENTSTOPWAIT property; a value too long for the buffer is no number of
// seconds either, and gives the default.
unsigned StopWaitSeconds(MSIHANDLE install) {
    wchar_t value[64] = {};
    DWORD length = sizeof value / sizeof value[0];
    if (::MsiGetPropertyW(install, L"AGENTSTOPWAIT", value, &length) != ERROR_SUCCESS) {
        return msi_actions::kDefaultStopWaitSeconds;
    }
    return msi_actions::StopWaitSeconds(
        std::u16string_view(reinterpret_cast<const char16_t*>(value), length));
}

// A line in the installation's log; an error is also shown when the installation has a UI.
void Report(MSIHANDLE install, INSTALLMESSAGE kind, const wchar_t* text) {
    const MsiRecord record(::MsiCreateRecord(1));
    if (!record) {
        return;
    }
    // The text goes in as a field, not as the template, so that brackets in it stay as they are.
    ::MsiRecordSetStringW(record.get(), 0, L"[1]");
    ::MsiRecordSetStringW(record.get(), 1, text);
    ::MsiProcessMessage(install, kind, record.get());
}

}  // namespace

// Runs before Windows Installer checks for files in use: an agent of the installing logon is
// stopped, so that its files are replaced or removed at once. A failure here ends the
// installation before anything was changed, with msiexec's exit code 1603. Nothing here
// allocates or throws.
extern "C" __declspec(dllexport) UINT __stdcall StopAgent(MSIHANDLE install) {
    const unsigned seconds = StopWaitSeconds(install);
    LogonAgent agent;
    switch (msi_actions::StopRunningAgent(agent, seconds * 1000)) {
        case msi_actions::StopOutcome::NotRunning:
            Report(install, INSTALLMESSAGE_INFO, L"Flinkwerk Agent: no agent runs in this logon.");
            return ERROR_SUCCESS;
        case msi_actions::StopOutcome::Stopped:
            Report(install, INSTALLMESSAGE_INFO,
                   L"Flinkwerk Agent: the running agent of this logon has stopped.");
            return ERROR_SUCCESS;
        case msi_actions::StopOutcome::StillRunning:
            break;
    }
    wchar_t text[256] = {};
    ::wsprintfW(text,
                L"The running Flinkwerk Agent did not stop within %u seconds; nothing was "
                L"changed. End the process prg517u.exe of this logon and run the installation "
                L"again.",
                seconds);
    Report(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text);
    return ERROR_INSTALL_FAILURE;
}
