#include "ui/HandlerGuard.h"

#include <string_view>

#include "lang/NameDll.h"
#include "platform/codepage.h"

void ReportInvalidArgument(const std::invalid_argument& error, platform::IMessageBox& messageBox) {
    std::u16string text = platform::AnsiCodePage().ToUtf16(error.what());
    if (text.empty()) {
        text = u"Encountered an improper argument.";
    }
    messageBox.Show(text, product::kTitle,
                    platform::mbstyle::kOk | platform::mbstyle::kIconExclamation);
}
