/*
 * Puts the device-setup library behind one flag, loaded_, that is set only once the library is
 * open and the four names in kFunctions have been found. Creating a list loads the library on
 * demand, while destroying one never does.
 */
#include "detect/SetupApiTable.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 4> kFunctions = {
    platform::kSetupDiGetClassDevs, platform::kSetupDiDestroyDeviceInfoList,
    platform::kSetupDiEnumDeviceInterfaces, platform::kSetupDiGetDeviceInterfaceDetail};

}  // namespace

bool SetupApiTable::LoadSetupApi() {
    if (loaded_) {
        return true;
    }
    if (!setup_.OpenLibrary()) {
        return false;
    }
    for (std::string_view name : kFunctions) {
        if (!setup_.FindFunction(name)) {
            // Closing here keeps the flag and the library in step: loaded_ is still false, so
            // UnloadSetupApi() would not free it later.
            setup_.CloseLibrary();
            return false;
        }
    }
    loaded_ = true;
    return true;
}

void SetupApiTable::UnloadSetupApi() {
    if (loaded_) {
        setup_.CloseLibrary();
        loaded_ = false;
    }
}

platform::DevInfoList SetupApiTable::CreateInterfaceList(const platform::Guid& interfaceClass) {
    if (!LoadSetupApi()) {
        return platform::kNoDevInfoList;
    }
    platform::DevInfoList list = platform::kNoDevInfoList;
    if (setup_.ClassDevs(interfaceClass,
                         platform::digcf::kPresent | platform::digcf::kDeviceInterface,
                         &list) != platform::kSuccess) {
        return platform::kNoDevInfoList;
    }
    return list;
}

void SetupApiTable::DestroyInterfaceList(platform::DevInfoList list) {
    // Lists must be released before UnloadSetupApi(), because afterwards this call does nothing.
    if (list == platform::kNoDevInfoList || !loaded_) {
        return;
    }
    setup_.DestroyList(list);
}
