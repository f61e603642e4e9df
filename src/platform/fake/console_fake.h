#pragma once
// A standard stream that keeps what was written, as a console or as a redirected file.
#include <string>

#include "platform/console.h"

namespace platform {

class FakeStandardStream final : public IStandardStream {
public:
    explicit FakeStandardStream(bool console) : console_(console) {}

    bool IsConsole() override { return console_; }
    bool WriteConsoleText(std::u16string_view text) override {
        if (!console_) {
            return false;  // a redirected stream is no console
        }
        consoleText += text;
        return true;
    }
    bool WriteBytes(std::string_view written) override {
        bytes += written;
        return true;
    }

    std::u16string consoleText;
    std::string bytes;

private:
    bool console_;
};

}  // namespace platform
