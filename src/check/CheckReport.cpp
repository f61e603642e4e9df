#include "check/CheckReport.h"

namespace check {

std::u16string_view PartName(Part part) {
    return part == Part::kMachine ? u"machine" : u"user";
}

std::u16string_view OriginName(Origin origin) {
    switch (origin) {
        case Origin::kMachine:
            return u"machine";
        case Origin::kUser:
            return u"user";
        case Origin::kUserOverMachine:
            return u"user-over-machine";
    }
    // Reached only with a value outside the enumeration, since each enumerator returns above.
    return u"machine";
}

std::u16string_view DecisionName(Decision decision) {
    switch (decision) {
        case Decision::kNone:
            return u"none";
        case Decision::kLaunchAtOnce:
            return u"launch";
        case Decision::kChooser:
            return u"chooser";
        case Decision::kRemembered:
            return u"remembered";
        case Decision::kHeldBack:
            return u"held-back";
    }
    return u"none";
}

}  // namespace check
