#pragma once
// Window classes in memory; a name can be registered once until it is unregistered.
#include <map>

#include "platform/window_class.h"

namespace platform {

class FakeWindowClasses final : public IWindowClasses {
public:
    std::uint16_t RegisterDialogClass(const DialogClassSpec& spec) override {
        ++registrations;
        if (refuse || !classes.emplace(spec.name, spec).second) {
            return 0;
        }
        return nextAtom++;
    }
    bool UnregisterByName(std::u16string_view name) override {
        ++unregistrations;
        return classes.erase(std::u16string(name)) == 1;
    }

    std::map<std::u16string, DialogClassSpec> classes;
    int registrations = 0;
    int unregistrations = 0;
    bool refuse = false;
    std::uint16_t nextAtom = 0xC001;
};

}  // namespace platform
