#pragma once
// The device-setup library, loaded at run time on first use and kept until the program ends. One
// instance serves the whole program; the main window owns it.
#include <cstdint>

#include "platform/device_setup.h"
#include "platform/port_handle.h"

class SetupApiTable {
public:
    explicit SetupApiTable(platform::IDeviceSetup& setup) : setup_(setup) {}
    SetupApiTable(const SetupApiTable&) = delete;
    SetupApiTable& operator=(const SetupApiTable&) = delete;
    ~SetupApiTable() { UnloadSetupApi(); }

    // True when the library and all four functions are at hand, loading them if needed. When
    // one of them is missing the library is freed again, and the next call tries anew.
    bool LoadSetupApi();
    // Frees the library.
    void UnloadSetupApi();
    bool IsLoaded() const { return loaded_; }

    // The present interfaces of a class; kNoDevInfoList when the library is unavailable or the
    // system refuses.
    platform::DevInfoList CreateInterfaceList(const platform::Guid& interfaceClass);
    // Releases a list; nothing for kNoDevInfoList or without the library.
    void DestroyInterfaceList(platform::DevInfoList list);

    // The functions, for use after LoadSetupApi() answered true.
    platform::IDeviceSetup& Functions() { return setup_; }

private:
    platform::IDeviceSetup& setup_;
    bool loaded_ = false;
};

// Owns a list of present interfaces and releases it.
struct InterfaceListTraits
    : platform::PortHandleTraits<SetupApiTable, platform::DevInfoList, platform::kNoDevInfoList> {
    static void Close(SetupApiTable& table, platform::DevInfoList list) {
        table.DestroyInterfaceList(list);
    }
};
using InterfaceList = platform::PortHandle<InterfaceListTraits>;
