/*
 * Reaches the device setup functions of setupapi.dll at run time instead of linking to them. The
 * order is OpenLibrary, then FindFunction for each function needed, then the list calls; a call
 * whose function was not found first answers kProcNotFound. ClassDevs makes a list, EnumInterface
 * walks it by index, InterfaceDetail reads the device path of one entry, and DestroyList frees the
 * list, which must happen before CloseLibrary drops the addresses.
 */
#include "platform/win32/device_setup_win32.h"

#include <cstddef>
#include <cstring>

#include "platform/win32/dll_search.h"
#include "platform/win32/win32.h"

// After win32.h, which pins the system headers' settings.
#include <setupapi.h>

namespace platform {
namespace {

// Callers lay out their detail buffers by the port's constants, without the system header. The
// real sizes depend on the build's packing and pointer width, so a mismatch has to stop the build
// here.
static_assert(kDeviceInterfaceDataSize == sizeof(SP_DEVICE_INTERFACE_DATA));
static_assert(kDeviceInterfaceDetailFixedSize == sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W));
static_assert(kDeviceInterfaceDetailPathOffset ==
              offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));
static_assert(sizeof(Guid) == sizeof(GUID));

using GetClassDevsFunction = HDEVINFO(WINAPI*)(const GUID*, PCWSTR, HWND, DWORD);
using DestroyDeviceInfoListFunction = BOOL(WINAPI*)(HDEVINFO);
using EnumDeviceInterfacesFunction = BOOL(WINAPI*)(HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD,
                                                   PSP_DEVICE_INTERFACE_DATA);
using GetDeviceInterfaceDetailFunction = BOOL(WINAPI*)(HDEVINFO, PSP_DEVICE_INTERFACE_DATA,
                                                       PSP_DEVICE_INTERFACE_DETAIL_DATA_W, DWORD,
                                                       PDWORD, PSP_DEVINFO_DATA);

GUID ToGuid(const Guid& guid) {
    GUID out;
    out.Data1 = guid.data1;
    out.Data2 = guid.data2;
    out.Data3 = guid.data3;
    std::memcpy(out.Data4, guid.data4.data(), sizeof out.Data4);
    return out;
}

Guid FromGuid(const GUID& guid) {
    Guid out;
    out.data1 = guid.Data1;
    out.data2 = guid.Data2;
    out.data3 = guid.Data3;
    std::memcpy(out.data4.data(), guid.Data4, sizeof guid.Data4);
    return out;
}

// The size comes from the caller's record, not from sizeof, so the system itself judges it and a
// wrong one fails as it would in a direct call.
SP_DEVICE_INTERFACE_DATA ToInterfaceData(const DeviceInterfaceData& data) {
    SP_DEVICE_INTERFACE_DATA out;
    out.cbSize = data.size;
    out.InterfaceClassGuid = ToGuid(data.interfaceClass);
    out.Flags = data.flags;
    out.Reserved = data.reserved;
    return out;
}

// Translates the port's empty value back to the one the system uses for no list, the reverse of
// what ClassDevs does with a failed result.
HDEVINFO ToList(DevInfoList list) {
    return list == kNoDevInfoList ? INVALID_HANDLE_VALUE : reinterpret_cast<HDEVINFO>(list);
}

Status LastError() {
    return static_cast<Status>(::GetLastError());
}

}  // namespace

// The caller must name the function type that belongs to the name, as nothing checks the match.
// Null means that FindFunction has not stored the name since the library was opened. The step
// through a plain function pointer keeps compilers from warning about a cast between unlike
// function types.
template <typename Function>
Function Win32DeviceSetup::Address(std::string_view name) const {
    auto it = functions_.find(name);
    if (it == functions_.end()) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(it->second));
}

// Calling it again while the library is held loads nothing and answers true.
bool Win32DeviceSetup::OpenLibrary() {
    if (!library_) {
        library_.Reset(win32::LoadSystemLibrary(L"setupapi.dll"));
    }
    return library_.IsValid();
}

bool Win32DeviceSetup::FindFunction(std::string_view name) {
    if (!library_) {
        return false;
    }
    // GetProcAddress needs a terminated name, which a string view does not promise.
    std::string text(name);
    FARPROC address = ::GetProcAddress(library_.Get(), text.c_str());
    if (address == nullptr) {
        return false;
    }
    functions_[text] = address;
    return true;
}

void Win32DeviceSetup::CloseLibrary() {
    // The addresses point into the library and must not outlive it; from here on the list calls
    // answer kProcNotFound.
    functions_.clear();
    library_.Reset();
}

Status Win32DeviceSetup::ClassDevs(const Guid& interfaceClass, std::uint32_t flags,
                                   DevInfoList* list) {
    *list = kNoDevInfoList;
    auto function = Address<GetClassDevsFunction>(kSetupDiGetClassDevs);
    if (function == nullptr) {
        return kProcNotFound;
    }
    GUID guid = ToGuid(interfaceClass);
    HDEVINFO result = function(&guid, nullptr, nullptr, flags);
    // This function reports failure by INVALID_HANDLE_VALUE, not by null. The caller's list then
    // keeps the empty value set at the start.
    if (result == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    *list = reinterpret_cast<DevInfoList>(result);
    return kSuccess;
}

Status Win32DeviceSetup::DestroyList(DevInfoList list) {
    auto function = Address<DestroyDeviceInfoListFunction>(kSetupDiDestroyDeviceInfoList);
    if (function == nullptr) {
        return kProcNotFound;
    }
    return function(ToList(list)) ? kSuccess : LastError();
}

// Callers count the index up from 0 until the status is kNoMoreItems. They set the record's size
// beforehand; it is passed on but not written back, and a failed call leaves the whole record as
// it was.
Status Win32DeviceSetup::EnumInterface(DevInfoList list, const Guid& interfaceClass,
                                       std::uint32_t index, DeviceInterfaceData* data) {
    auto function = Address<EnumDeviceInterfacesFunction>(kSetupDiEnumDeviceInterfaces);
    if (function == nullptr) {
        return kProcNotFound;
    }
    GUID guid = ToGuid(interfaceClass);
    SP_DEVICE_INTERFACE_DATA record = ToInterfaceData(*data);
    if (!function(ToList(list), nullptr, &guid, index, &record)) {
        return LastError();
    }
    data->interfaceClass = FromGuid(record.InterfaceClassGuid);
    data->flags = record.Flags;
    data->reserved = record.Reserved;
    return kSuccess;
}

// Usually called twice: first without a buffer, which fails with kInsufficientBuffer but gives the
// size needed, then with a buffer of that size whose leading size field the caller has set to the
// fixed size of the structure.
Status Win32DeviceSetup::InterfaceDetail(DevInfoList list, const DeviceInterfaceData& data,
                                         std::uint8_t* detail, std::uint32_t detailSize,
                                         std::uint32_t* requiredSize) {
    auto function = Address<GetDeviceInterfaceDetailFunction>(kSetupDiGetDeviceInterfaceDetail);
    if (function == nullptr) {
        return kProcNotFound;
    }
    SP_DEVICE_INTERFACE_DATA record = ToInterfaceData(data);
    DWORD required = requiredSize ? *requiredSize : 0;
    BOOL ok = function(ToList(list), &record,
                       reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(detail), detailSize,
                       &required, nullptr);
    // The error code is read right after the call, before another system call can replace it.
    Status status = ok ? kSuccess : LastError();
    // Handed back on failure as well, because the sizing call is one that fails. The pointer may
    // be null when the caller has no use for the size.
    if (requiredSize) {
        *requiredSize = required;
    }
    return status;
}

}  // namespace platform
