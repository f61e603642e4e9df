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
              << " a second), " << commands << " commands handed over\n";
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
        // A flap inside the quiet time, the medium there: one claimant, then two.
        "in:M flap:M work done start done tick tick",
        "in:N flap:N work done work done pick:1 start done tick tick",
        // Pulled right after its arrival, while the match runs and while its program starts.
        "in:M out:M work done work done start done tick tick",
        "in:M work done start:3 out:M done tick tick tick tick",
        // The user picks the row of a medium in doubt whose program runs: its command waits for
        // the look.
        "in:M work done start done tick flap:M pick:0 work done",
        "in:M work done start done tick out:M pick:0 work done",
        // Pulled and back before the look: the look's answer is not the later insertion's.
        "in:M in:N tick tick out:N out:M tick tick work:8 work:15 in:M",
        "in:M work:22 done out:M tick in:D tick in:M",
        // A match held behind a medium in doubt is started again by an OK.
        "out:M switch:55 in:M out:D work:18 pick:32 in:D in:N out:M take:12 done done out:M done "
        "out:D props in:N tick done pick:50 ok:63 work:10 take:46 pick:23 out:D out:D ok:14 done",
        // A start that blocks past the deadline, and Exit while it blocks (let go, then ending).
        "in:M work done take:1 tick in:D work done",
        "in:M work done take:1 exit:1 start work done",
        "in:M work done take:0 exit:0",
    };
    for (const char* line : schedules) {
        SCOPED_TRACE(line);
        sim::World world;
        const std::optional<std::string> broken = world.Run(sim::Parse(line));
        EXPECT_FALSE(broken.has_value()) << *broken;
    }
}

}  // namespace
