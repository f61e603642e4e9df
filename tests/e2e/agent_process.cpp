#include "e2e/agent_process.h"

#include <vector>

namespace e2e {

std::wstring BuildFolder() {
    std::vector<wchar_t> buffer(32768);
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), length);
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring AgentPath() {
    return BuildFolder() + L"prg517u.exe";
}

AgentProcess::AgentProcess(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + AgentPath() + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                         BuildFolder().c_str(), &startup, &info)) {
        ::CloseHandle(info.hThread);
        process_.Reset(info.hProcess);
        id_ = info.dwProcessId;
    }
}

AgentProcess::~AgentProcess() {
    if (process_ && ::WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.Get(), 99);
        ::WaitForSingleObject(process_.Get(), 5000);
    }
}

bool AgentProcess::WaitForExit(DWORD milliseconds) {
    return process_ && ::WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD AgentProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process_.Get(), &code);
    return code;
}

DWORD RunAgent(const std::wstring& arguments, DWORD timeoutMilliseconds) {
    AgentProcess agent(arguments);
    if (!agent.Started()) {
        return 0xFFFFFFFFu;
    }
    if (!agent.WaitForExit(timeoutMilliseconds)) {
        return 0xFFFFFFFEu;
    }
    return agent.ExitCode();
}

}  // namespace e2e
