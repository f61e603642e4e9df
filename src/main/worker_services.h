#pragma once
// What the agent's matches work through on the worker, made here with the system's services: the
// registry, the file search, and the USB road (device-setup library, device I/O, lookup,
// identities). Every match shares this object, so it stays as long as one is under way; no
// object of the window is part of it. The texts of the identities' hexadecimal conversion come
// from the language module like every text; a text missing there is reported through the match,
// on the window.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

#include "detect/DeviceIdentity.h"
#include "detect/SetupApiTable.h"
#include "detect/UsbDeviceLookup.h"
#include "lang/ModuleTextLoader.h"
#include "launch/MatchServices.h"
#include "platform/registry.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/late_libraries.h"
#include "platform/win32/modules_win32.h"
#include "platform/win32/volumes_win32.h"

class WorkerServices final : public IMatchServices {
public:
    // `registry` is the process's own port, which outlives every run of the agent.
    explicit WorkerServices(platform::IRegistry& registry) : registry_(registry) {}
    WorkerServices(const WorkerServices&) = delete;
    WorkerServices& operator=(const WorkerServices&) = delete;

    platform::IRegistry& Registry() override { return registry_; }
    platform::IFileSearch& Files() override { return files_; }
    CDeviceIdentityParser& Devices() override { return devices_; }
    platform::IVolumes& Volumes() override { return volumes_; }
    std::uint64_t ElapsedMilliseconds() override { return clock_.ElapsedMilliseconds(); }
    bool Pause(std::uint32_t milliseconds, std::stop_token stop) override {
        std::unique_lock<std::mutex> hold(pauseLock_);
        pauseWake_.wait_for(hold, stop, std::chrono::milliseconds(milliseconds),
                            [] { return false; });
        return !stop.stop_requested();
    }
    std::vector<ReportedMessage> TakeReports() override { return reports_.Take(); }
    // The common controls' module, which the chooser's first show would otherwise load on the
    // window's thread (tens of milliseconds under Wine, in which the window would answer
    // nothing). It stays loaded, as it would after that show.
    void ReadyTheChooser() override { platform::win32::late::CommonControlsModule(); }

    // From the window's thread at its end: a device request under way gives up at once.
    void CallOffDeviceRequests() { deviceIo_.CallOffWaits(); }

private:
    platform::IRegistry& registry_;
    platform::Win32FileSearch files_;
    platform::Win32DeviceSetup deviceSetup_;
    platform::Win32DeviceIo deviceIo_;
    SetupApiTable setupApi_{deviceSetup_};
    CUsbDeviceLookup usbLookup_{setupApi_, deviceIo_};
    platform::Win32Modules modules_;
    CMessageRecorder reports_;
    platform::Win32Volumes volumes_;
    platform::Win32Clock clock_;
    std::mutex pauseLock_;
    std::condition_variable_any pauseWake_;  // woken only by the stop
    CModuleTextLoader texts_{modules_, reports_};
    CDeviceIdentityParser devices_{usbLookup_, texts_};
};
