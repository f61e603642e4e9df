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
    int remembered = 0;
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
        remembered += world.rememberedStarts;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << ran << " schedules in " << seconds << " s ("
              << static_cast<int>(static_cast<double>(ran) / (seconds > 0 ? seconds : 1))
              << " a second), " << commands << " commands handed over, " << remembered
              << " starts by a remembered choice\n";
    EXPECT_GT(commands, 0) << "the schedules reach the hand-over at all";
    if (schedules >= 1000) {
        EXPECT_GT(remembered, 0) << "the schedules reach a remembered choice at all";
    }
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
        // The same pick, and the look at the drive hangs past the launch's deadline: the held
        // command is dropped there, and the look's late answer hands nothing over.
        "in:M work done start done tick flap:M pick:0 take:0",
        // And a device's launch queued behind the held command runs once it is dropped.
        "in:M work done start done tick in:D flap:M work pick:0 done take:0",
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
        // "Always use this program" while the program starts, then its entry switched off with
        // a match under way, and forgotten while a match is under way.
        "in:N work done always:0 in:D work done always:1 props switch:0 work ok:1 done",
        "in:D work done always:0 start done tick tick tick out:D in:D props work forget done",
        // Two results come back in one step, the first started by a remembered choice.
        "work:39 done flap:M start:32 ack done in:M switch:43 done out:N work:54 in:D in:N work:6 "
        "pick:7 forged tick in:N in:D ok:19 done out:M in:M done ok:44 always:28 in:M work:63 ack "
        "in:D start:40 props tick ack done out:D start:48 work:51 flap:M in:D in:M done always:16 "
        "tick in:D work:23 out:M switch:36 flap:M tick tick always:58",
    };
    for (const char* line : schedules) {
        SCOPED_TRACE(line);
        sim::World world;
        const std::optional<std::string> broken = world.Run(sim::Parse(line));
        EXPECT_FALSE(broken.has_value()) << *broken;
    }
}

// The user decides once for the two claimants of N: the next insertion starts that program
// without the chooser, until "Ask me again" forgets the choice or the entry is switched off.
TEST(CoreSimulation, ARememberedChoiceStartsWithoutTheChooserUntilForgottenOrSwitchedOff) {
    struct Case {
        const char* schedule;
        int rememberedStarts;
    };
    const Case cases[] = {
        {"in:N work done always:0 start done tick tick tick out:N tick tick tick in:N work done "
         "start done tick",
         1},
        {"in:D work done always:1 start done tick out:D in:D work work done start done tick", 1},
        {"in:N work done always:0 start done tick tick tick out:N tick tick tick props forget "
         "ok:1 in:N work done start done tick",
         0},
        // The viewer (the first row of N, the second line of the properties) picked and then
        // switched off: N has one claimant left.
        {"in:N work done always:0 start done tick tick tick props switch:1 ok:1 out:N tick tick "
         "tick in:N work done start done tick",
         0},
        {"in:N work done pick:0 start done tick tick tick out:N tick tick tick in:N work done", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        sim::World world;
        const std::optional<std::string> broken = world.Run(sim::Parse(c.schedule));
        EXPECT_FALSE(broken.has_value()) << *broken;
        EXPECT_EQ(world.rememberedStarts, c.rememberedStarts);
    }
}

}  // namespace
