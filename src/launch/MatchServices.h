#pragma once
// What a match works through on the worker: the registry for the reload of the configuration,
// the file search of the medium, the identities of USB devices, and the drives, which a look at a
// medium reported gone asks whether it is still there. One object serves every
// match, and every match holds it shared, so it stays while one of them is still under way. The
// worker runs one match at a time, so nothing in it is used by two threads at once.
#include <cstdint>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "detect/DeviceIdentity.h"
#include "platform/file_search.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "platform/volumes.h"

// A message that a match had to show (a text missing from the language module): the window shows
// it once the match has come back, as every box of the main window is shown.
struct ReportedMessage {
    std::u16string text;
    std::u16string caption;
    std::uint32_t style = 0;
};

// Keeps the messages shown to it instead of showing them.
class CMessageRecorder final : public platform::IMessageBox {
public:
    int Show(std::u16string_view text, std::u16string_view caption, std::uint32_t style) override {
        recorded_.push_back({std::u16string(text), std::u16string(caption), style});
        return 1;  // IDOK
    }
    // The messages recorded since the last call.
    std::vector<ReportedMessage> Take() { return std::exchange(recorded_, {}); }

private:
    std::vector<ReportedMessage> recorded_;
};

class IMatchServices {
public:
    virtual ~IMatchServices() = default;
    virtual platform::IRegistry& Registry() = 0;
    virtual platform::IFileSearch& Files() = 0;
    virtual CDeviceIdentityParser& Devices() = 0;
    virtual platform::IVolumes& Volumes() = 0;
    // Waits `milliseconds` on the worker, or less when `stop` is requested meanwhile; false when
    // it was.
    virtual bool Pause(std::uint32_t milliseconds, std::stop_token stop) = 0;
    // The elapsed-time clock, which bounds a match's file search.
    virtual std::uint64_t ElapsedMilliseconds() = 0;
    // The messages that the device identities reported since the last call.
    virtual std::vector<ReportedMessage> TakeReports() = 0;
    // The match found candidates, which the window will most likely show in its chooser: what
    // only the chooser needs of the system is readied here, on the worker, so that the window's
    // thread does not wait for it when it first shows rows. Later calls cost nothing.
    virtual void ReadyTheChooser() = 0;
};
