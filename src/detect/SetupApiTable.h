#pragma once
// The device-setup library, loaded at run time on first use and kept until the program ends. One
// instance serves the whole program; the main window owns it.
#include <cstdint>

#include "platform/device_setup.h"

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
class InterfaceList {
public:
    InterfaceList(SetupApiTable& table, platform::DevInfoList list) : table_(table), list_(list) {}
    InterfaceList(const InterfaceList&) = delete;
    InterfaceList& operator=(const InterfaceList&) = delete;
    ~InterfaceList() { table_.DestroyInterfaceList(list_); }

    platform::DevInfoList Get() const { return list_; }
    explicit operator bool() const { return list_ != platform::kNoDevInfoList; }

private:
    SetupApiTable& table_;
    platform::DevInfoList list_;
};
