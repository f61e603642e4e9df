#pragma once
// The agent learns about new hardware from three sources, all delivered to its main window:
// device-interface notifications of the USBIO class, volume and devices-changed notifications
// that the system sends to every top-level window, and the shell's media notifications. The
// intake registers for the first and the last, decodes all three and hands each event on as a
// medium inserted or removed at a root path, or a device that arrived or left, named by its
// interface path. One insertion usually arrives through several sources; the receiver drops the
// repeats.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "detect/DriveScanner.h"
#include "platform/change_notify.h"

// Where decoded events go.
class IHardwareEventSink {
public:
    virtual ~IHardwareEventSink() = default;
    virtual void HandleMediaEvent(const std::u16string& root, bool inserted) = 0;
    virtual void HandleDeviceArrival(const std::u16string& interfacePath) = 0;
    virtual void RemoveDeviceCandidates(const std::u16string& interfacePath) = 0;
};

class CEventIntake {
public:
    // The shell's media notification arrives as this message (WM_USER + 88).
    static constexpr std::uint32_t kShellMediaMessage = 0x0400 + 88;

    CEventIntake(platform::IChangeNotifications& notifications, CDriveScanner& drives,
                 IHardwareEventSink& sink)
        : notifications_(notifications), drives_(drives), sink_(sink) {}
    CEventIntake(const CEventIntake&) = delete;
    CEventIntake& operator=(const CEventIntake&) = delete;

    // Registers the main window for arrivals and removals of the USBIO interface class; false
    // when the system refused (that source is then simply absent).
    bool RegisterDeviceInterfaceNotification();
    // Registers the main window for the shell's media notifications; nothing when the desktop
    // folder cannot be obtained.
    void RegisterShellMediaNotification();
    // Releases both registrations (the window is going).
    void ReleaseRegistrations();

    // WM_DEVICECHANGE: `record` is absent when the event carries none. Always answers true.
    bool OnDeviceChange(std::uint32_t event, std::optional<std::span<const std::byte>> record);
    // The same with the record behind lParam as the system hands it over (null: none); it is
    // read within the size its header gives.
    bool OnDeviceChange(std::uint32_t event, const void* record);
    // The shell's media message, as it arrived: its parameters are read only through the shell's
    // lock, so a message that the shell did not send changes nothing. Answers 0.
    std::intptr_t OnShellMediaChange(std::uintptr_t wParam, std::intptr_t lParam);

private:
    platform::IChangeNotifications& notifications_;
    CDriveScanner& drives_;
    IHardwareEventSink& sink_;
    platform::DeviceNotification deviceNotification_;
    platform::ShellNotification shellNotification_;
};

// The letter of the lowest drive among bits 0 to 25 of a volume's unit mask; none when the mask
// names no drive.
std::optional<char16_t> DriveLetterFromMask(std::uint32_t unitMask);
