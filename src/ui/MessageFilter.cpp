#include "ui/MessageFilter.h"

namespace ui {
namespace {

constexpr std::uint32_t kDrawItem = 0x002B;     // WM_DRAWITEM
constexpr std::uint32_t kMeasureItem = 0x002C;  // WM_MEASUREITEM
constexpr std::uint32_t kNotify = 0x004E;       // WM_NOTIFY
constexpr std::uint32_t kDpiChanged = 0x02E0;   // WM_DPICHANGED

}  // namespace

bool CarriesOwnThreadAddress(std::uint32_t message) {
    switch (message) {
        case kDrawItem:
        case kMeasureItem:
        case kNotify:
        case kDpiChanged:
            return true;
        default:
            return false;
    }
}

bool MayActOn(std::uint32_t message, Arrival arrival) {
    return arrival == Arrival::kSentByOwnThread || !CarriesOwnThreadAddress(message);
}

}  // namespace ui
