#pragma once
// The device-setup port: the four functions of the system's device-setup library, which the
// agent loads at run time ("setupapi.dll"), to list the present interfaces of a device interface
// class and read their paths. Records travel as the system lays them out (size fields, raw detail
// bytes) and failures as status codes, so the logic keeps each call's exact behaviour.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/status.h"

namespace platform {

// A GUID in the system's layout.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// A device information list; 0 is none (the system's INVALID_HANDLE_VALUE).
using DevInfoList = std::uintptr_t;
inline constexpr DevInfoList kNoDevInfoList = 0;

namespace digcf {
inline constexpr std::uint32_t kPresent = 0x02;          // DIGCF_PRESENT
inline constexpr std::uint32_t kDeviceInterface = 0x10;  // DIGCF_DEVICEINTERFACE
}  // namespace digcf

// The size fields the system expects in its records, which differ between 32-bit and 64-bit
// Windows: SP_DEVICE_INTERFACE_DATA (28 or 32 bytes) and the fixed part of
// SP_DEVICE_INTERFACE_DETAIL_DATA_W (6 or 8 bytes). The adapter checks both against the system's
// headers when it is compiled.
inline constexpr std::uint32_t kDeviceInterfaceDataSize = sizeof(void*) == 8 ? 32 : 28;
inline constexpr std::uint32_t kDeviceInterfaceDetailFixedSize = sizeof(void*) == 8 ? 8 : 6;
// The device path of a detail record starts after its 32-bit size field.
inline constexpr std::uint32_t kDeviceInterfaceDetailPathOffset = 4;

// SP_DEVICE_INTERFACE_DATA.
struct DeviceInterfaceData {
    std::uint32_t size = 0;  // cbSize: must be kDeviceInterfaceDataSize
    Guid interfaceClass;
    std::uint32_t flags = 0;
    std::uintptr_t reserved = 0;  // the system's own reference to the interface
};

// The four functions the agent uses; FindFunction takes these names.
inline constexpr std::string_view kSetupDiGetClassDevs = "SetupDiGetClassDevsW";
inline constexpr std::string_view kSetupDiDestroyDeviceInfoList = "SetupDiDestroyDeviceInfoList";
inline constexpr std::string_view kSetupDiEnumDeviceInterfaces = "SetupDiEnumDeviceInterfaces";
inline constexpr std::string_view kSetupDiGetDeviceInterfaceDetail =
    "SetupDiGetDeviceInterfaceDetailW";

class IDeviceSetup {
public:
    virtual ~IDeviceSetup() = default;

    // LoadLibraryW("setupapi.dll"); true when the library is loaded.
    virtual bool OpenLibrary() = 0;
    // GetProcAddress of one of the four functions in the loaded library; the port calls that
    // address from then on. False when the library is not loaded or lacks the function.
    virtual bool FindFunction(std::string_view name) = 0;
    // FreeLibrary; the functions found are forgotten.
    virtual void CloseLibrary() = 0;

    // The calls below go through the functions found; one that was not found gives
    // kProcNotFound.

    // SetupDiGetClassDevsW(class, no enumerator, no window, flags). On failure `*list` is
    // kNoDevInfoList.
    virtual Status ClassDevs(const Guid& interfaceClass, std::uint32_t flags,
                             DevInfoList* list) = 0;
    // SetupDiDestroyDeviceInfoList.
    virtual Status DestroyList(DevInfoList list) = 0;
    // SetupDiEnumDeviceInterfaces(list, no device, class, index, data). `data->size` must be
    // set by the caller; past the last interface, kNoMoreItems.
    virtual Status EnumInterface(DevInfoList list, const Guid& interfaceClass, std::uint32_t index,
                                 DeviceInterfaceData* data) = 0;
    // SetupDiGetDeviceInterfaceDetailW(list, data, detail, detailSize, requiredSize, no device).
    // `detail` is the raw record: a 32-bit size field (set by the caller to
    // kDeviceInterfaceDetailFixedSize) and the zero-terminated device path at offset 4. With a
    // null `detail` and size 0 it asks for the size: kInsufficientBuffer and `*requiredSize`.
    virtual Status InterfaceDetail(DevInfoList list, const DeviceInterfaceData& data,
                                   std::uint8_t* detail, std::uint32_t detailSize,
                                   std::uint32_t* requiredSize) = 0;
};

}  // namespace platform
