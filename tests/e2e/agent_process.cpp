/*
 * Runs the agent as a child process and reads its state through the process handle and its
 * top-level windows. The constructor fills process_ and id_; the waits and the exit code go
 * through the handle, while the window searches match on the process id. Searches enumerate
 * windows with a callback that writes into a caller's local through LPARAM, which works because
 * the enumeration ends before the call returns. The waiting functions poll in steps of 100 ms.
 */
#include "e2e/agent_process.h"

#include <cstdio>

#include "fw_identity.h"
#include "support/window_probe.h"

namespace e2e {

std::wstring BuildFolder() {
    std::vector<wchar_t> buffer(32768);
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    // Keeps the trailing separator, which callers rely on when they append a name:
    // "C:\out\test.exe" gives "C:\out\". Without a separator, npos + 1 wraps to 0 and the result
    // is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring AgentPath() {
    return BuildFolder() + L"prg517u.exe";
}

AgentProcess::AgentProcess(const std::wstring& arguments) {
    // The path is quoted because CreateProcessW gets no separate program name and would otherwise
    // split the line at a space in the folder.
    std::wstring commandLine = L"\"" + AgentPath() + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    // Creating a process is the system's part, not the agent's: under a busy Wine it has failed
    // once in a while before the program ran at all. Such a failure is reported and the creation
    // tried again a few times; what the agent then does is tested as before.
    for (int attempt = 0; attempt < 3; ++attempt) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        // CreateProcessW may write into the command line it is given, so each attempt gets its own
        // copy.
        std::wstring writable = commandLine;
        if (::CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             BuildFolder().c_str(), &startup, &info)) {
            ::CloseHandle(info.hThread);
            // While this handle is open the system does not reuse the process id, so id_ keeps
            // naming this agent even after it has ended.
            process_.Reset(info.hProcess);
            id_ = info.dwProcessId;
            return;
        }
        // Read before any other call can overwrite it. After three failures process_ stays empty
        // and Started() answers false.
        startError_ = ::GetLastError();
        std::fprintf(stderr, "CreateProcess of the agent failed (error %lu), attempt %d\n",
                     static_cast<unsigned long>(startError_), attempt + 1);
        ::Sleep(250);
    }
}

AgentProcess::~AgentProcess() {
    // A wait of 0 only asks whether the process still runs. TerminateProcess returns before the
    // process is gone, hence the second, bounded wait.
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.Get(), 99);
        ::WaitForSingleObject(process_.Get(), 5000);
    }
}

bool AgentProcess::WaitForExit(DWORD milliseconds) {
    return process_ && ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD AgentProcess::ExitCode() const {
    // STILL_ACTIVE (259) is also what a running process gives, so the code means something only
    // after WaitForExit has answered true.
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.Get(), &code);
    return code;
}

bool SaveScreenshot(const RECT& area, const std::wstring& name) {
    // build/windows/bin -> build/windows/screenshots
    const std::wstring folder = BuildFolder() + L"..\\screenshots\\";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    // The result of creating the folder is not looked at, since it also fails when the folder
    // already exists. A folder that is really missing shows up here, as a file that cannot be
    // written.
    return probe::SaveScreenshot(area, folder + name);
}

bool SaveWindowScreenshot(HWND window, const std::wstring& name) {
    RECT area{};
    return ::GetWindowRect(window, &area) && SaveScreenshot(area, name);
}

DWORD RunAgent(const std::wstring& arguments, DWORD timeoutMilliseconds) {
    AgentProcess agent(arguments);
    if (!agent.Started()) {
        return 0xFFFFFFFFu;
    }
    if (!agent.WaitForExit(timeoutMilliseconds)) {
        // Returning destroys `agent`, and its destructor ends the process that is still running.
        return 0xFFFFFFFEu;
    }
    return agent.ExitCode();
}

namespace {

struct FoundBox {
    DWORD processId;
    HWND window = nullptr;
};

BOOL CALLBACK FindBoxOfProcess(HWND window, LPARAM param) {
    auto* found = reinterpret_cast<FoundBox*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    // "#32770" is the class of dialogs in general, so another visible dialog of the process
    // matches as well. FALSE stops the enumeration at the first match.
    if (owner == found->processId && ::IsWindowVisible(window) &&
        std::wstring(className) == L"#32770") {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectStaticTexts(HWND child, LPARAM param) {
    wchar_t className[64] = {};
    ::GetClassNameW(child, className, 64);
    // Window class names ignore case, so the comparison does too. Texts longer than 511 characters
    // are cut, and empty ones are kept.
    if (_wcsicmp(className, L"Static") == 0) {
        wchar_t text[512] = {};
        ::GetWindowTextW(child, text, 512);
        reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
    }
    return TRUE;
}

}  // namespace

HWND FindMessageBox(DWORD processId) {
    FoundBox found{processId};
    ::EnumWindows(FindBoxOfProcess, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

HWND WaitForMessageBox(DWORD processId, DWORD timeoutMilliseconds) {
    // Only the sleeps are counted. A time-out of 250 looks at 0, 100 and 200 ms; a time-out of 0
    // does not look at all.
    for (DWORD waited = 0; waited < timeoutMilliseconds; waited += 100) {
        if (HWND box = FindMessageBox(processId)) {
            return box;
        }
        ::Sleep(100);
    }
    return nullptr;
}

std::wstring WaitUntilRunning(AgentProcess& agent, DWORD timeoutMilliseconds) {
    HWND box = nullptr;
    HWND window = nullptr;
    bool ended = false;
    // Each round takes all three readings before it decides, so the answers below can rank them:
    // an open box outranks the agent's end, and both outrank a window that was found.
    for (DWORD waited = 0; waited < timeoutMilliseconds; waited += 100) {
        box = FindMessageBox(agent.Id());
        window = probe::FindTopLevel(FW_WIDE(FW_WINDOW_CLASS), agent.Id());
        ended = agent.WaitForExit(0);
        if (box || window || ended) {
            break;
        }
        ::Sleep(100);
    }
    if (box) {
        std::wstring text = L"a message box is open:";
        for (const std::wstring& line : StaticTexts(box)) {
            text += L" " + line;
        }
        return text;
    }
    if (ended) {
        return L"the agent ended with exit code " + std::to_wstring(agent.ExitCode());
    }
    if (!window) {
        return L"no main window came up";
    }
    return {};
}

// EnumChildWindows also visits children of children, so nested static controls are included.
std::vector<std::wstring> StaticTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    ::EnumChildWindows(dialog, CollectStaticTexts, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

}  // namespace e2e
