#pragma once
// The road of an event once the intake has decoded it: the debounce of media events, the reload
// of the configuration, the match, the candidate list of the main window and the launch of a
// single candidate. Several notification sources report one insertion within a moment, so a
// media event less than two seconds after the last accepted one is dropped; device events are
// not debounced.
#include <cstdint>
#include <string>

#include "config/VazezozeData.h"
#include "config/VazezozeDataArray.h"
#include "detect/DeviceIdentity.h"
#include "detect/DriveScanner.h"
#include "detect/EventIntake.h"
#include "launch/CandidateList.h"
#include "launch/Launcher.h"
#include "launch/MatchObserver.h"
#include "platform/clock.h"
#include "platform/file_search.h"
#include "platform/message_box.h"
#include "platform/text_loader.h"
#include "platform/window.h"

struct EventRoadPorts {
    platform::IWindow& window;  // the main window, shown with its candidates
    platform::IClock& clock;
    platform::IFileSearch& files;
    CDeviceIdentityParser& devices;
    CLauncher& launcher;
    platform::IMessageBox& messages;
    platform::ITextLoader& texts;
};

class CEventRoad final : public IHardwareEventSink {
public:
    // Media events closer together than this many whole seconds are one event.
    static constexpr std::int64_t kDebounceSeconds = 2;

    // The members are the main window's; the road keeps the time of the last accepted media
    // event, which starts at the moment of construction.
    CEventRoad(EventRoadPorts ports, CVazezozeData& config, CVazezozeDataArray& candidates,
               ICandidateList& list, CDriveScanner& drives, CMatchObserver& observer);

    void HandleMediaEvent(const std::u16string& root, bool inserted) override;
    void HandleDeviceArrival(const std::u16string& interfacePath) override;
    void RemoveDeviceCandidates(const std::u16string& interfacePath) override;

    // Rebuilds the list's rows from the candidates and shows the window with them, or hides it
    // when there are none. False when a row could not be added (the window is then left as it
    // was).
    bool FillCandidateList();
    // The main window's OK: launches the candidate of the selected row, or asks the user to
    // select one first.
    void LaunchSelected();

private:
    void LaunchCandidate(int index);

    EventRoadPorts ports_;
    CVazezozeData& config_;
    CVazezozeDataArray& candidates_;
    ICandidateList& list_;
    CDriveScanner& drives_;
    CMatchObserver& observer_;
    std::int64_t lastEventTime_;
};
