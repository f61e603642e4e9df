/*
 * Holds the period of each running timer in `armed`, by id; setting an id again replaces its
 * period.
 */
#pragma once
// Window timers in memory, with a log of every call in order.
#include <map>
#include <string>
#include <vector>

#include "platform/timer.h"

namespace platform {

class FakeTimers final : public ITimers {
public:
    std::uintptr_t Set(std::uintptr_t id, std::uint32_t milliseconds) override {
        log.push_back("set " + std::to_string(id) + " " + std::to_string(milliseconds));
        // A refused Set is logged, yet an earlier timer with this id stays armed.
        if (refuseSet) {
            return 0;
        }
        armed[id] = milliseconds;
        return id;
    }
    bool Kill(std::uintptr_t id) override {
        log.push_back("kill " + std::to_string(id));
        // False when the id was not armed, as on a second Kill.
        return armed.erase(id) == 1;
    }

    std::map<std::uintptr_t, std::uint32_t> armed;
    std::vector<std::string> log;
    bool refuseSet = false;
};

}  // namespace platform
