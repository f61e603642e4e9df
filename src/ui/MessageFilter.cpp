/*
 * Decides whether a window handler may act on a message, from its number and the way it arrived.
 * Messages outside the list in OnlyFromOwnThread pass however they arrive.
 */
#include "ui/MessageFilter.h"

namespace ui {
namespace {

constexpr std::uint32_t kCreate = 0x0001;       // WM_CREATE
constexpr std::uint32_t kDestroy = 0x0002;      // WM_DESTROY
constexpr std::uint32_t kNcDestroy = 0x0082;    // WM_NCDESTROY
constexpr std::uint32_t kInitDialog = 0x0110;   // WM_INITDIALOG
constexpr std::uint32_t kDrawItem = 0x002B;     // WM_DRAWITEM
constexpr std::uint32_t kMeasureItem = 0x002C;  // WM_MEASUREITEM
constexpr std::uint32_t kNotify = 0x004E;       // WM_NOTIFY
constexpr std::uint32_t kDpiChanged = 0x02E0;   // WM_DPICHANGED

}  // namespace

bool OnlyFromOwnThread(std::uint32_t message) {
    switch (message) {
        case kCreate:
        case kDestroy:
        case kNcDestroy:
        case kInitDialog:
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
    // A posted WM_NOTIFY is refused and a posted WM_TIMER passes, while anything sent by the
    // window's own thread passes without consulting the list.
    return arrival == Arrival::kSentByOwnThread || !OnlyFromOwnThread(message);
}

}  // namespace ui
