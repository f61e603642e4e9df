#pragma once
// What every configuration load guarantees, whatever an installer or a user left in the
// registry: the unit tests and the fuzz target of the load hold it to the same list.
#include <string>
#include <vector>

#include "config/FlaggedList.h"
#include "config/VazezozeData.h"

// The guarantees that the loaded entries break, one line each; none when they keep them all.
// Reading an element's flag must not throw either: an exception leaves the caller.
inline std::vector<std::string> BrokenLoadInvariants(const CVazezozeData& config) {
    std::vector<std::string> broken;
    auto flagged = [](const std::u16string& element) {
        return element.starts_with(vazezoze::kFlagOn) || element.starts_with(vazezoze::kFlagOff);
    };
    for (int i = 0; i < config.entries.GetCount(); ++i) {
        const CVazezozeDataItem& e = config.entries.GetAt(i);
        const std::string entry = "entry " + std::to_string(i) + ": ";
        if (e.name.empty() || e.prog.empty()) {
            broken.push_back(entry + "no Name or no Prog");
        }
        if (vazezoze::IsReservedSubkeyName(e.key)) {
            broken.push_back(entry + "a reserved subkey name is no entry");
        }
        if (e.key.size() > 254) {
            broken.push_back(entry + "a key longer than a subkey name can be");
        }
        for (int f = 0; f < static_cast<int>(e.files.size()); ++f) {
            if (!flagged(e.files[f])) {
                broken.push_back(entry + "file element " + std::to_string(f) + " without its flag");
            }
            (void)e.IsFileOn(f);
        }
        for (int d = 0; d < static_cast<int>(e.devs.size()); ++d) {
            if (!flagged(e.devs[d])) {
                broken.push_back(entry + "device element " + std::to_string(d) +
                                 " without its flag");
            }
            (void)e.IsDevOn(d);
        }
        for (int j = i + 1; j < config.entries.GetCount(); ++j) {
            if (config.entries.GetAt(j).key == e.key) {
                broken.push_back(entry + "its key again in entry " + std::to_string(j));
            }
        }
    }
    return broken;
}
