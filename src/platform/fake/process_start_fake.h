#pragma once
// Program starts in memory: every command line is recorded and answered with a scripted result.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/process_start.h"

namespace platform {

class FakeProcessStart final : public IProcessStart {
public:
    Status Start(std::u16string_view commandLine, std::uint32_t* processId) override {
        started.emplace_back(commandLine);
        auto scripted = resultFor.find(std::u16string(commandLine));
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
    std::map<std::u16string, Status> resultFor;  // or to one command line
    std::uint32_t nextProcessId = 4000;
    std::vector<std::u16string> started;
    // Runs after a successful start, with the new process's id (a test lets a window appear).
    std::function<void(std::uint32_t)> onStart;
};

}  // namespace platform
