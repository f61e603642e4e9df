// The installers' helper, one small DLL for both: prg517u.msi carries it in its Binary table and
// Windows Installer loads it from there for its custom action; prg517u-setup.exe carries it in
// its plug-in folder and calls the same code through NSIS's System plug-in. Nothing of it is
// installed. It stops a running agent and starts the installed one through the desktop's shell,
// so that the two installers do both the same way.
#include "platform/win32/win32.h"

// The shell's headers after OLE's and shellapi.h: shldisp.h declares a method named as
// shellapi.h's ShellExecute macro, so that both must see the same macro.
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <exdisp.h>
#include <msi.h>
#include <msiquery.h>
#include <servprov.h>
#include <shldisp.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "fw_identity.h"
#include "helper/stop_agent.h"

namespace {

// The agent's own names. They are plain names, so they are those of the logon that the helper
// runs in.
constexpr wchar_t kWindowClass[] = FW_WIDE(FW_WINDOW_CLASS);
constexpr wchar_t kMutexName[] = FW_WIDE(FW_MUTEX);
constexpr wchar_t kStopEventName[] = FW_WIDE(FW_STOP_EVENT);
constexpr wchar_t kAgentFile[] = L"prg517u.exe";
// The installed agent's "kill" only sets the stop event and ends; a copy that hangs at its start
// must not use up the installer's whole wait.
constexpr DWORD kKillRunMilliseconds = 5000;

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

// One COM interface pointer, released when it goes.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { Reset(); }
    void Reset() {
        if (pointer_ != nullptr) {
            pointer_->Release();
            pointer_ = nullptr;
        }
    }
    // For a call that hands out the interface.
    Interface** Put() {
        Reset();
        return &pointer_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    Interface* pointer_ = nullptr;
};

// COM for this thread, as long as the object lives; undone only when this call did it.
class ComApartment {
public:
    ComApartment() : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    // A thread that is already in another apartment can still make the calls below.
    bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

class Bstr {
public:
    explicit Bstr(const wchar_t* text) : text_(::SysAllocString(text)) {}
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    ~Bstr() { ::SysFreeString(text_); }
    BSTR get() const { return text_; }

private:
    BSTR text_;
};

// The interfaces of the shell's start, spelled out: MinGW's import library carries not all of
// them.
constexpr GUID kClsidShellWindows = {
    0x9BA05972, 0xF6A8, 0x11CF, {0xA4, 0x42, 0x00, 0xA0, 0xC9, 0x0A, 0x8F, 0x39}};
constexpr GUID kIidShellWindows = {
    0x85CB6900, 0x4D95, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr GUID kIidServiceProvider = {
    0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
constexpr GUID kSidTopLevelBrowser = {
    0x4C96BE40, 0x915C, 0x11CF, {0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37}};
constexpr GUID kIidShellBrowser = {
    0x000214E2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidShellFolderViewDual = {
    0xE7A1AF80, 0x4D96, 0x11CF, {0x96, 0x0C, 0x00, 0x80, 0xC7, 0xF4, 0xEE, 0x85}};
constexpr GUID kIidShellDispatch2 = {
    0xA4C6892C, 0x3BA9, 0x11D2, {0x9D, 0xEA, 0x00, 0xC0, 0x4F, 0xB1, 0x61, 0x62}};

// Asks the shell of the logged-on user to start `program`: the desktop window through
// IShellWindows, its folder view, and IShellDispatch2::ShellExecute of the shell object. The
// program then runs as the shell runs: as the user with the user's normal rights, not with the
// rights of an elevated installer, and not as its child. False when there is no shell to ask.
bool StartThroughShell(const wchar_t* program) {
    const ComApartment apartment;
    if (!apartment.Usable()) {
        return false;
    }
    ComPtr<IShellWindows> windows;
    if (FAILED(::CoCreateInstance(kClsidShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                  kIidShellWindows, windows.PutVoid()))) {
        return false;
    }
    VARIANT desktop;
    ::VariantInit(&desktop);
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    VARIANT none;
    ::VariantInit(&none);
    long window = 0;
    ComPtr<IDispatch> found;
    // S_FALSE, with no object, when there is no desktop window.
    if (windows->FindWindowSW(&desktop, &none, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH,
                              found.Put()) != S_OK ||
        !found) {
        return false;
    }
    ComPtr<IServiceProvider> services;
    ComPtr<IShellBrowser> browser;
    ComPtr<IShellView> view;
    ComPtr<IDispatch> background;
    ComPtr<IShellFolderViewDual> folderView;
    ComPtr<IDispatch> application;
    ComPtr<IShellDispatch2> shell;
    if (FAILED(found->QueryInterface(kIidServiceProvider, services.PutVoid())) ||
        FAILED(services->QueryService(kSidTopLevelBrowser, kIidShellBrowser, browser.PutVoid())) ||
        FAILED(browser->QueryActiveShellView(view.Put())) || !view ||
        FAILED(view->GetItemObject(SVGIO_BACKGROUND, kIidDispatch, background.PutVoid())) ||
        FAILED(background->QueryInterface(kIidShellFolderViewDual, folderView.PutVoid())) ||
        FAILED(folderView->get_Application(application.Put())) || !application ||
        FAILED(application->QueryInterface(kIidShellDispatch2, shell.PutVoid()))) {
        return false;
    }
    const Bstr file(program);
    if (file.get() == nullptr) {
        return false;
    }
    VARIANT show;
    ::VariantInit(&show);
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    return SUCCEEDED(shell->ShellExecute(file.get(), none, none, none, show));
}

// The agent of the logon that runs the helper. An object that this account may not open belongs
// to someone else, whom the stop event could not reach either: it counts as not there.
class LogonAgent final : public install_helper::AgentPresence {
public:
    // `installedAgent`: the installed agent's program, or empty.
    explicit LogonAgent(std::wstring installedAgent) : installedAgent_(std::move(installedAgent)) {}

    bool Present() override {
        if (::FindWindowW(kWindowClass, nullptr) != nullptr) {
            return true;
        }
        const KernelHandle mutex(::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName));
        return mutex != nullptr;
    }
    void RunInstalledKill() override {
        if (installedAgent_.empty() ||
            ::GetFileAttributesW(installedAgent_.c_str()) == INVALID_FILE_ATTRIBUTES) {
            return;
        }
        std::wstring commandLine = L"\"" + installedAgent_ + L"\" kill";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started = {};
        if (!::CreateProcessW(installedAgent_.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                              0, nullptr, nullptr, &startup, &started)) {
            return;
        }
        const KernelHandle process(started.hProcess);
        const KernelHandle thread(started.hThread);
        ::WaitForSingleObject(process.get(), kKillRunMilliseconds);
    }
    void SignalStop() override {
        const KernelHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopEventName));
        if (event) {
            ::SetEvent(event.get());
        }
    }
    void Pause(unsigned milliseconds) override { ::Sleep(milliseconds); }

private:
    std::wstring installedAgent_;
};

std::u16string_view View(const wchar_t* text, std::size_t length) {
    return {reinterpret_cast<const char16_t*>(text), length};
}

install_helper::StopOutcome StopAgentOfLogon(const wchar_t* installedAgent, unsigned seconds) {
    LogonAgent agent(installedAgent != nullptr ? installedAgent : L"");
    return install_helper::StopRunningAgent(agent, seconds * 1000);
}

// A property of the running installation; empty when it is not there or too long.
std::wstring Property(MSIHANDLE install, const wchar_t* name) {
    wchar_t value[MAX_PATH + 1] = {};
    DWORD length = sizeof value / sizeof value[0];
    if (::MsiGetPropertyW(install, name, value, &length) != ERROR_SUCCESS) {
        return {};
    }
    return std::wstring(value, length);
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

// The Windows Installer package's custom action. Runs before Windows Installer checks for files
// in use: an agent of the installing logon is stopped, so that its files are replaced or removed
// at once. A failure here ends the installation before anything was changed, with msiexec's exit
// code 1603.
extern "C" __declspec(dllexport) UINT __stdcall StopAgent(MSIHANDLE install) {
    const std::wstring wait = Property(install, L"AGENTSTOPWAIT");
    const unsigned seconds = install_helper::StopWaitSeconds(View(wait.data(), wait.size()));
    // INSTALLDIR ends with a backslash; on removal and on a repair it is the installed folder.
    const std::wstring folder = Property(install, L"INSTALLDIR");
    const std::wstring installedAgent = folder.empty() ? L"" : folder + kAgentFile;
    switch (StopAgentOfLogon(installedAgent.c_str(), seconds)) {
        case install_helper::StopOutcome::NotRunning:
            Report(install, INSTALLMESSAGE_INFO,
                   FW_WIDE(FW_PRODUCT_NAME) L": no agent runs in this logon.");
            return ERROR_SUCCESS;
        case install_helper::StopOutcome::Stopped:
            Report(install, INSTALLMESSAGE_INFO,
                   FW_WIDE(FW_PRODUCT_NAME) L": the running agent of this logon has stopped.");
            return ERROR_SUCCESS;
        case install_helper::StopOutcome::StillRunning:
            break;
    }
    wchar_t text[256] = {};
    ::wsprintfW(text,
                L"The running " FW_WIDE(FW_PRODUCT_NAME) L" did not stop within %u seconds; nothing was "
                L"changed. End the process prg517u.exe of this logon and run the installation "
                L"again.",
                seconds);
    Report(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text);
    return ERROR_INSTALL_FAILURE;
}

// The setup program's stop of a running agent, through NSIS's System plug-in:
//   FwStopAgent(installed agent's program or "", the text of /AGENTSTOPWAIT= or "")
// gives a StopOutcome's number: 0 none ran, 1 it stopped, 2 it is still there.
extern "C" __declspec(dllexport) int __stdcall FwStopAgent(const wchar_t* installedAgent,
                                                           const wchar_t* waitText) {
    const std::wstring_view text = waitText != nullptr ? waitText : L"";
    const unsigned seconds = install_helper::StopWaitSeconds(View(text.data(), text.size()));
    return static_cast<int>(StopAgentOfLogon(installedAgent, seconds));
}

// The setup program's start of the installed agent: 1 when the desktop's shell took it over, 0
// when there is no shell to ask (an installation as the local system, a session without a
// desktop); the agent then starts at the user's next logon.
extern "C" __declspec(dllexport) int __stdcall FwStartThroughShell(const wchar_t* program) {
    if (program == nullptr || *program == L'\0') {
        return 0;
    }
    return StartThroughShell(program) ? 1 : 0;
}
