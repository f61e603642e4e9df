// What both installers do about a running agent before they touch the agent's files, against an
// agent in memory that goes after a given number of looks or never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helper/stop_agent.h"

using namespace install_helper;

namespace {

class FakeAgent final : public AgentPresence {
public:
    // The agent is there for this many looks (a negative number: for ever).
    explicit FakeAgent(int looksPresent) : looksLeft_(looksPresent) {}

    bool Present() override {
        ++looks;
        if (looksLeft_ < 0) {
            return true;
        }
        return looksLeft_-- > 0;
    }
    void SignalStop() override { ++signals; }
    void Pause(unsigned milliseconds) override { paused.push_back(milliseconds); }

    int looks = 0;
    int signals = 0;
    std::vector<unsigned> paused;

    unsigned PausedInAll() const {
        unsigned sum = 0;
        for (unsigned p : paused) {
            sum += p;
        }
        return sum;
    }

private:
    int looksLeft_;
};

TEST(StopAgent, NothingRunningIsNeitherSignalledNorWaitedFor) {
    FakeAgent agent(0);
    EXPECT_EQ(StopRunningAgent(agent, 30000), StopOutcome::NotRunning);
    EXPECT_EQ(agent.signals, 0);
    EXPECT_TRUE(agent.paused.empty());
}

TEST(StopAgent, AnAgentThatGoesIsSignalledOnEveryLookUntilItHasGone) {
    // Present at the first look and for two looks after the signal: it takes the signal late.
    FakeAgent agent(3);
    EXPECT_EQ(StopRunningAgent(agent, 30000), StopOutcome::Stopped);
    EXPECT_EQ(agent.signals, 3);
    EXPECT_EQ(agent.paused, (std::vector<unsigned>{250, 250, 250}));
}

TEST(StopAgent, AnAgentThatStaysIsGivenUpOnWhenTheWaitRunsOut) {
    for (const auto& [wait, pauses] :
         std::vector<std::pair<unsigned, std::size_t>>{{30000, 120}, {1100, 5}, {100, 1}, {0, 0}}) {
        FakeAgent agent(-1);
        EXPECT_EQ(StopRunningAgent(agent, wait), StopOutcome::StillRunning) << wait;
        // The whole wait and no more, in steps; the last one is cut to what is left.
        EXPECT_EQ(agent.PausedInAll(), wait) << wait;
        EXPECT_EQ(agent.paused.size(), pauses) << wait;
        EXPECT_GE(agent.signals, 1) << wait;
    }
}

TEST(StopAgent, TheWaitPropertyIsSecondsOrTheDefault) {
    const std::vector<std::pair<std::u16string, unsigned>> cases = {
        {u"", kDefaultStopWaitSeconds},
        {u"   ", kDefaultStopWaitSeconds},
        {u"5", 5},
        {u" 12\t", 12},
        {u"0", 0},
        {u"600", 600},
        {u"601", kMaxStopWaitSeconds},
        {u"99999999999999999999", kMaxStopWaitSeconds},
        {u"-1", kDefaultStopWaitSeconds},
        {u"1.5", kDefaultStopWaitSeconds},
        {u"10s", kDefaultStopWaitSeconds},
        {u"1 0", kDefaultStopWaitSeconds},
        {u"\uff15", kDefaultStopWaitSeconds},  // a full-width digit is not a digit here
    };
    for (const auto& [text, seconds] : cases) {
        EXPECT_EQ(StopWaitSeconds(text), seconds)
            << std::string(text.begin(), text.end()) << " (" << text.size() << " units)";
    }
}

}  // namespace
