#include "app/AppMain.h"

#include "app/SteckwartApp.h"
#include "combib/mcl/MclError.h"
#include "lang/Product.h"

namespace {

// The last word of a run that cannot go on. Showing it must not throw in turn: nothing outside
// this function would catch it.
void ShowFatal(platform::IMessageBox& messageBox, const std::u16string& text) noexcept {
    try {
        messageBox.Show(text, product::kTitle,
                        platform::mbstyle::kOk | platform::mbstyle::kIconError);
    } catch (...) {
        // No memory even for the box: the exit code alone tells.
    }
}

}  // namespace

FailureNotice FailureNoticeFor(const platform::IProcessInfo& process) noexcept {
    try {
        return ParseCommandLine(process.CommandLineArguments()).Unattended()
                   ? FailureNotice::kExitCodeOnly
                   : FailureNotice::kBox;
    } catch (...) {
        return FailureNotice::kExitCodeOnly;
    }
}

int ReportFatalFailure(const std::exception_ptr& failure, platform::IMessageBox& messageBox,
                       FailureNotice notice) noexcept {
    const bool show = notice == FailureNotice::kBox;
    try {
        std::rethrow_exception(failure);
    } catch (const CMclError& error) {
        // Nothing of the program runs without its event; the user learns why before it ends.
        std::u16string text;
        try {
            text = error.Text();
        } catch (...) {
        }
        if (show) {
            ShowFatal(messageBox, text);
        }
        return steckwart::kExitKernelObjectError;
    } catch (...) {
        // Anything else (no memory, a fault in a library) would otherwise unwind into the
        // system's frames; the process ends the same defined way instead.
        if (show) {
            ShowFatal(messageBox, steckwart::kUnexpectedErrorText);
        }
        return steckwart::kExitUnexpectedError;
    }
}
