#pragma once
// The notification area in memory. Like the shell, it refuses a second icon with the same
// identifier and the deletion of an icon that is not there.
#include <map>
#include <set>
#include <vector>

#include "platform/tray.h"

namespace platform {

class FakeTrayIcons final : public ITrayIcons {
public:
    bool Add(const TrayIconData& icon) override {
        ++adds;
        return icons.emplace(icon.id, icon).second;
    }
    bool Modify(const TrayIconData& icon) override {
        ++modifies;
        const auto it = icons.find(icon.id);
        if (it == icons.end()) {
            return false;
        }
        it->second = icon;
        return true;
    }
    bool Delete(std::uint32_t id) override {
        ++deletes;
        version4.erase(id);
        return icons.erase(id) == 1;
    }
    bool UseVersion4(std::uint32_t id) override {
        if (refuseVersion4 || icons.count(id) == 0) {
            return false;
        }
        version4.insert(id);
        return true;
    }
    bool ReturnFocus(std::uint32_t id) override {
        focusReturns.push_back(id);
        return icons.count(id) == 1;
    }
    bool ShowBalloon(std::uint32_t id, const std::u16string& title,
                     const std::u16string& text) override {
        if (icons.count(id) == 0) {
            return false;
        }
        balloons.push_back(
            {id, title.substr(0, kBalloonTitleCapacity), text.substr(0, kBalloonTextCapacity)});
        return true;
    }

    struct Balloon {
        std::uint32_t id;
        std::u16string title;
        std::u16string text;
    };
    std::vector<Balloon> balloons;  // as the shell showed them

    std::map<std::uint32_t, TrayIconData> icons;
    std::set<std::uint32_t> version4;         // icons that take the version-4 notifications
    std::vector<std::uint32_t> focusReturns;  // NIM_SETFOCUS calls
    bool refuseVersion4 = false;              // a shell older than version 4
    int adds = 0;
    int modifies = 0;
    int deletes = 0;
};

}  // namespace platform
