#pragma once
// The launcher entries as their one owner holds them: the agent's window thread. Only the owner
// writes entries into the registry (its own loads complete missing values, its saves write the
// user's choices); a reader elsewhere (a match on the worker) reads a snapshot of its own that
// writes nothing, and hands back what it read with the generation it started from.
//
// Every load and save starts a new generation. A snapshot of an older generation may show the
// registry before the user's last OK, or half-way through it, so it never replaces the owner's
// entries.
#include <cstdint>
#include <string>
#include <vector>

#include "config/VazezozeData.h"
#include "platform/registry.h"

// What the properties dialog saves the user's choices through.
class IConfigurationSaver {
public:
    virtual ~IConfigurationSaver() = default;
    // Saves the entries into the user part and makes them the configuration. Answers the names
    // of the entries that were not saved whole, in their order; empty when all were.
    virtual std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) = 0;
    // The agent has ended: nothing more is written, neither the entries nor what goes with them.
    virtual bool Ended() const = 0;
};

class CConfiguration final : public IConfigurationSaver {
public:
    explicit CConfiguration(platform::IRegistry& registry) : registry_(registry), data_(registry) {}
    CConfiguration(const CConfiguration&) = delete;
    CConfiguration& operator=(const CConfiguration&) = delete;

    // Reloads the entries, completing missing values where the agent may write: a new
    // generation.
    void Load();
    // Writes the edited entries (a new generation), then reloads what was saved (another one).
    std::vector<std::u16string> SaveEntries(const CVazezozeDataArray& edited) override;
    bool Ended() const override { return false; }  // its owner ends, not the configuration
    // Entries that a reader read as snapshot of `generation`: taken over, with their missing
    // values completed now, when that is still the current generation. False when it is older:
    // nothing is taken.
    bool Adopt(std::uint64_t generation, CVazezozeDataArray entries,
               const std::vector<IncompleteEntry>& incomplete);

    std::uint64_t Generation() const { return generation_; }
    const CVazezozeData& Data() const { return data_; }
    const CVazezozeDataArray& Entries() const { return data_.entries; }
    // The root of the medium searched last, kept with the entries.
    void SetMediaRoot(std::u16string root) { data_.mediaRoot = std::move(root); }
    const std::u16string& MediaRoot() const { return data_.mediaRoot; }

private:
    platform::IRegistry& registry_;
    CVazezozeData data_;
    std::uint64_t generation_ = 0;
};
