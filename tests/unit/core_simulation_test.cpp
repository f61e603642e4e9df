// The agent's two threads, interleaved by schedules drawn from seeds (see core_simulation.h).
// FW_SIMULATION_SCHEDULES sets how many schedules run, FW_SIMULATION_SECONDS a time after which no
// further one starts (scripts/fuzz runs for minutes), and FW_SIMULATION_SEED the first seed; a
// failing seed prints its schedule, which goes into the table of replayed schedules below once
// the fault is mended.
#include <chrono>
#include <cstdlib>
#include <iostream>

#include <gtest/gtest.h>

#include "support/core_simulation.h"

namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : otherwise;
}

TEST(CoreSimulation, RandomSchedulesKeepEveryInvariant) {
    const std::uint64_t schedules = FromEnvironment("FW_SIMULATION_SCHEDULES", 3000);
    const std::uint64_t first = FromEnvironment("FW_SIMULATION_SEED", 1);
    const std::uint64_t limit = FromEnvironment("FW_SIMULATION_SECONDS", 0);
    const auto start = std::chrono::steady_clock::now();
    int commands = 0;
    std::uint64_t ran = 0;
    for (std::uint64_t seed = first; seed < first + schedules; ++seed, ++ran) {
        if (limit != 0 && std::chrono::steady_clock::now() - start > std::chrono::seconds(limit)) {
            break;
        }
        const std::vector<sim::Step> schedule = sim::Draw(seed, 10 + seed % 90);
        sim::World world;
        const std::optional<std::string> broken = world.Run(schedule);
        ASSERT_FALSE(broken.has_value())
            << "seed " << seed << ": " << *broken << "\nschedule: " << sim::Format(schedule);
        commands += world.commands;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << ran << " schedules in " << seconds << " s ("
              << static_cast<int>(static_cast<double>(ran) / (seconds > 0 ? seconds : 1))
              << " a second), "
              << commands << " commands handed over\n";
    EXPECT_GT(commands, 0) << "the schedules reach the hand-over at all";
}

// Schedules written by hand for the orders that lost data or got stuck before, and the schedules
// of seeds that once failed.
TEST(CoreSimulation, ReplayedSchedules) {
    const char* const schedules[] = {
        // A match reads the registry, the user saves, the old result comes back.
        "in:M work props switch:0 ok:1 done work done tick tick",
        // The first OK creates the user's copy of the machine's entry value by value while a
        // match reads; then the next OK.
        "in:M props switch:0 work ok:1 done props switch:16 ok:1 work done",
        // The OK fails from its second write on.
        "props switch:0 ok:8 in:M work done work done",
        // A start that throws: the launcher must not stay starting.
        "in:M work done work:4 done in:D work done tick",
        // Removal inside the quiet time, while the match runs and while the launch waits.
        "in:M out:M work done",
        "in:M work done work:9 done tick out:M tick tick",
        "in:D work done in:M work done out:D work done tick",
        // Thirty forged ticks while a program starts.
        "in:M work done work:35 done forged forged forged forged forged forged forged forged "
        "forged forged forged forged forged forged forged forged forged forged forged forged "
        "forged forged forged forged forged forged forged forged forged forged tick",
        // Exit, then Properties at once; and Exit with the dialog open.
        "exit props in:M work done",
        "props switch:0 exit ok:1 in:D work done",
    };
    for (const char* line : schedules) {
        SCOPED_TRACE(line);
        sim::World world;
        const std::optional<std::string> broken = world.Run(sim::Parse(line));
        EXPECT_FALSE(broken.has_value()) << *broken;
    }
}

}  // namespace
