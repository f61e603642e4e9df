#include "ui/HandlerGuard.h"

#include <string>
#include <string_view>

#include "lang/Product.h"
#include "platform/codepage.h"

namespace {

// The report itself must not throw out of the boundary: when even the message box fails (no
// memory left, for example), the failure goes unreported and the agent carries on.
void ShowReport(std::u16string_view text, platform::IMessageBox& messageBox) noexcept {
    try {
        messageBox.Show(text, product::kTitle,
                        platform::mbstyle::kOk | platform::mbstyle::kIconExclamation);
    } catch (...) {
    }
}

}  // namespace

void ReportInvalidArgument(const std::invalid_argument& error, platform::IMessageBox& messageBox) {
    std::u16string text;
    try {
        text = platform::AnsiCodePage().ToUtf16(error.what());
    } catch (...) {
    }
    ShowReport(text.empty() ? u"Encountered an improper argument." : text, messageBox);
}

void ReportHandlerFailure(const std::exception* error, platform::IMessageBox& messageBox) {
    constexpr std::u16string_view kLead = u"The agent could not complete an action";
    std::u16string text;
    try {
        text = kLead;
        const std::u16string detail =
            error != nullptr ? platform::AnsiCodePage().ToUtf16(error->what()) : u"";
        text += detail.empty() ? u"." : u": " + detail;
    } catch (...) {
        ShowReport(kLead, messageBox);
        return;
    }
    ShowReport(text, messageBox);
}
