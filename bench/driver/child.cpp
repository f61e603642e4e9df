/*
 * Starts programs that lie beside the running executable and holds their process handles for
 * measuring, waiting and ending. When a start fails, the Child keeps an empty handle and id 0, and
 * Running and WaitForExit then answer false. The free functions find a child's window by class and
 * process id, ask the shell for its icon and set the agent's stop event. A caller that wants an
 * orderly end signals first and then calls WaitForExit, because the destructor terminates whatever
 * still runs.
 */
#include "child.h"
#include "fw_identity.h"

#include <shellapi.h>

#include <vector>

namespace bench {

std::wstring BuildFolder() {
    // Room for the longest path that Windows supports, so that the name is not cut.
    std::vector<wchar_t> buffer(32768);
    const DWORD length =
        ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    const std::wstring path(buffer.data(), length);
    // "C:\b\x.exe" gives "C:\b\"; without a separator npos + 1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

Child::Child(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + BuildFolder() + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, hence the mutable buffer; the quotes keep a
    // folder name with spaces in one argument.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         BuildFolder().c_str(), &startup, &info)) {
        ::CloseHandle(info.hThread);
        process_.Reset(info.hProcess);
        id_ = info.dwProcessId;
    }
}

Child::~Child() {
    if (Running()) {
        ::TerminateProcess(process_.Get(), 99);
        ::WaitForSingleObject(process_.Get(), 5000);
    }
}

bool Child::Running() const {
    // A wait of 0 ms only polls: the process handle is signalled once the process has ended, so a
    // time-out means that it runs.
    return process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT;
}

bool Child::WaitForExit(DWORD milliseconds) {
    return process_ && ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
}

void SignalAgentStop() {
    platform::win32::ScopedKernelHandle event(
        ::OpenEventW(EVENT_MODIFY_STATE, FALSE, FW_WIDE(FW_STOP_EVENT)));
    if (event) {
        ::SetEvent(event.Get());
    }
}

HWND FindWindowOf(const wchar_t* className, DWORD processId) {
    struct Search {
        const wchar_t* className;
        DWORD processId;
        HWND found = nullptr;
    } search{className, processId};
    ::EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[256] = {};
            ::GetClassNameW(window, name, 256);
            // Windows of every process pass through here, so the class alone could match another
            // instance; returning FALSE ends the enumeration at the first hit.
            if (owner == s->processId && wcscmp(name, s->className) == 0) {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool TrayIconExists(HWND owner, UINT id) {
    NOTIFYICONDATAW data{};
    data.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data.hWnd = owner;
    data.uID = id;
    // uFlags is 0, so the call changes nothing about the icon and only its success counts.
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

}  // namespace bench
