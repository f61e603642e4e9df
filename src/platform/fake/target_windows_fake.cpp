/*
 * Keeps the windows in one vector and answers by scanning it from the front. Queries go through
 * Existing, which hides a window until `waits` reaches its appearsAfterWaits; Window and Restore
 * skip that test, so a window can be changed before it appears. The acting calls write their log
 * entry before the outcome is decided, so refused calls are logged too.
 */
#include "platform/fake/target_windows_fake.h"

namespace platform {
namespace {

// Folds only A to Z; any other character must match exactly.
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Class names are compared without regard to letter case, as the system compares them.
bool SameClass(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A window added with appearsAfterWaits 2 is null here at 0 and 1 waits and is found from 2 on.
const FakeTargetWindow* FakeTargetWindows::Existing(WindowHandle handle) const {
    for (const FakeTargetWindow& window : windows) {
        if (window.handle == handle && window.appearsAfterWaits <= waits) {
            return &window;
        }
    }
    return nullptr;
}

// The pointer leads into the vector, so a later Add or Remove can invalidate it.
FakeTargetWindow* FakeTargetWindows::Window(WindowHandle handle) {
    for (FakeTargetWindow& window : windows) {
        if (window.handle == handle) {
            return &window;
        }
    }
    return nullptr;
}

void FakeTargetWindows::Remove(WindowHandle handle) {
    std::erase_if(windows, [handle](const FakeTargetWindow& w) { return w.handle == handle; });
}

WindowHandle FakeTargetWindows::Add(std::u16string className, std::uint32_t processId,
                                    int appearsAfterWaits) {
    FakeTargetWindow window;
    // Handles count up from 101 and are not reused after Remove, so a stale handle stays unknown.
    window.handle = next_++;
    window.className = std::move(className);
    window.processId = processId;
    window.appearsAfterWaits = appearsAfterWaits;
    windows.push_back(window);
    return window.handle;
}

// With several windows of one class the earliest added wins. Failed searches count in `finds` too.
WindowHandle FakeTargetWindows::FindByClass(std::u16string_view className) {
    ++finds;
    for (const FakeTargetWindow& window : windows) {
        if (window.appearsAfterWaits <= waits && SameClass(window.className, className)) {
            return window.handle;
        }
    }
    return kNoWindow;
}

WindowHandle FakeTargetWindows::LastActivePopup(WindowHandle window) {
    const FakeTargetWindow* found = Existing(window);
    // An unknown handle comes back unchanged, so a result other than kNoWindow does not prove that
    // the window exists.
    if (found == nullptr || found->popup == kNoWindow) {
        return window;
    }
    return found->popup;
}

bool FakeTargetWindows::IsMinimized(WindowHandle window) {
    const FakeTargetWindow* found = Existing(window);
    return found != nullptr && found->minimized;
}

void FakeTargetWindows::Restore(WindowHandle window) {
    log.push_back("restore " + std::to_string(window));
    if (FakeTargetWindow* found = Window(window)) {
        found->minimized = false;
    }
}

bool FakeTargetWindows::SetForeground(WindowHandle window) {
    log.push_back("foreground " + std::to_string(window));
    return !refuseForeground && Existing(window) != nullptr;
}

bool FakeTargetWindows::BringToTop(WindowHandle window) {
    log.push_back("top " + std::to_string(window));
    return Existing(window) != nullptr;
}

std::uint32_t FakeTargetWindows::ProcessId(WindowHandle window) {
    const FakeTargetWindow* found = Existing(window);
    return found ? found->processId : 0;
}

bool FakeTargetWindows::AllowSetForeground(std::uint32_t processId) {
    log.push_back("allow " + std::to_string(processId));
    // Zero is what ProcessId answers for a missing window, so passing that answer on fails here.
    return processId != 0;
}

bool FakeTargetWindows::Post(WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) {
    log.push_back("post " + std::to_string(window));
    // A refused message leaves its log entry but does not reach `posted`.
    if (refusePost || Existing(window) == nullptr) {
        return false;
    }
    posted.push_back({window, message, wParam, lParam});
    return true;
}

}  // namespace platform
