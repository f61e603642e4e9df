#pragma once
// Records which dialog the main window asked for; the properties dialog answers `answerOk`.
#include <vector>

#include "config/VazezozeData.h"
#include "platform/modal_dialogs.h"

namespace platform {

class FakeModalDialogs final : public IModalDialogs {
public:
    bool RunProperties(const CVazezozeData& config) override {
        ++propertiesRuns;
        entriesSeen.push_back(config.entries.GetCount());
        return answerOk;
    }
    void RunAbout() override { ++aboutRuns; }
    void EndOpenDialogs() override { ++endRequests; }

    bool answerOk = false;
    int propertiesRuns = 0;
    int aboutRuns = 0;
    int endRequests = 0;
    std::vector<int> entriesSeen;  // entry count of the configuration handed over, per run
};

}  // namespace platform
