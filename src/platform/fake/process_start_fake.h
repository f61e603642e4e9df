#pragma once
// Program starts in memory: every start is recorded and answered with a scripted result.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/process_start.h"

namespace platform {

class FakeProcessStart final : public IProcessStart {
public:
    Status Start(std::u16string_view application, std::u16string_view commandLine,
                 std::uint32_t* processId) override {
        started.emplace_back(commandLine);
        applications.emplace_back(application);
        // The program named explicitly decides, as on the system; otherwise the line.
        auto scripted =
            resultFor.find(std::u16string(application.empty() ? commandLine : application));
        const Status status = scripted != resultFor.end() ? scripted->second : result;
        if (status != kSuccess) {
            return status;
        }
        *processId = nextProcessId++;
        if (onStart) {
            onStart(*processId);
        }
        return kSuccess;
    }

    Status result = kSuccess;                    // the answer to every start
    std::map<std::u16string, Status> resultFor;  // or to one program, or command line
    std::uint32_t nextProcessId = 4000;
    std::vector<std::u16string> started;       // the command lines
    std::vector<std::u16string> applications;  // the programs named, empty where none
    // Runs after a successful start, with the new process's id (a test lets a window appear).
    std::function<void(std::uint32_t)> onStart;
};

}  // namespace platform
