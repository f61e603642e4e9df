#pragma once
// The device-setup port over "setupapi.dll", loaded at run time: the agent does not import the
// library, so a system without it still starts and simply finds no devices.
#include <map>
#include <string>

#include "platform/device_setup.h"
#include "platform/win32/scoped_handle.h"

namespace platform {

class Win32DeviceSetup final : public IDeviceSetup {
public:
    bool OpenLibrary() override;
    bool FindFunction(std::string_view name) override;
    void CloseLibrary() override;
    Status ClassDevs(const Guid& interfaceClass, std::uint32_t flags, DevInfoList* list) override;
    Status DestroyList(DevInfoList list) override;
    Status EnumInterface(DevInfoList list, const Guid& interfaceClass, std::uint32_t index,
                         DeviceInterfaceData* data) override;
    Status InterfaceDetail(DevInfoList list, const DeviceInterfaceData& data, std::uint8_t* detail,
                           std::uint32_t detailSize, std::uint32_t* requiredSize) override;

private:
    // The address of a function found, cast to its type; null when not found.
    template <typename Function>
    Function Address(std::string_view name) const;

    win32::ScopedModule library_;
    std::map<std::string, FARPROC, std::less<>> functions_;
};

}  // namespace platform
