#include "config/Configuration.h"

void CConfiguration::Load() {
    ++generation_;
    data_.Load();
}

std::vector<std::u16string> CConfiguration::SaveEntries(const CVazezozeDataArray& edited) {
    ++generation_;
    std::vector<std::u16string> unsaved;
    {
        CVazezozeData saved(registry_);
        for (int i = 0; i < edited.GetCount(); ++i) {
            saved.entries.AddCopy(edited.GetAt(i));
        }
        unsaved = saved.Save();
    }
    // What the registry holds now, also where a write failed: the configuration is never ahead
    // of the registry.
    Load();
    return unsaved;
}

bool CConfiguration::Adopt(std::uint64_t generation, CVazezozeDataArray entries,
                           const std::vector<IncompleteEntry>& incomplete) {
    if (generation != generation_) {
        return false;
    }
    data_.entries = std::move(entries);
    data_.CompleteMissingValues(incomplete);
    return true;
}
