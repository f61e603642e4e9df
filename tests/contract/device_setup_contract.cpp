/*
 * Checks on each backend that the setup functions are found only while the library is open, and
 * that enumeration tells an empty list from a refused record. The second test follows the full
 * order of use: open, find the functions, make the list, enumerate, destroy it.
 */
#include "contract/device_setup_contract.h"

#include "detect/UsbIo.h"

using namespace platform;

namespace {

constexpr std::string_view kFunctions[] = {kSetupDiGetClassDevs, kSetupDiDestroyDeviceInfoList,
                                           kSetupDiEnumDeviceInterfaces,
                                           kSetupDiGetDeviceInterfaceDetail};

}  // namespace

TEST_P(DeviceSetupContract, FunctionsAreFoundOnlyInTheLoadedLibrary) {
    EXPECT_FALSE(setup->FindFunction(kSetupDiGetClassDevs));
    ASSERT_TRUE(setup->OpenLibrary());
    for (std::string_view name : kFunctions) {
        EXPECT_TRUE(setup->FindFunction(name)) << name;
    }
    EXPECT_FALSE(setup->FindFunction("SetupDiNoSuchFunction"));
    setup->CloseLibrary();
    EXPECT_FALSE(setup->FindFunction(kSetupDiGetClassDevs));
    // Starts with a value other than kNoDevInfoList, so the check below proves that the failing
    // call resets it.
    DevInfoList list = 0x1234;
    EXPECT_EQ(
        setup->ClassDevs(kUsbIoInterfaceClass, digcf::kPresent | digcf::kDeviceInterface, &list),
        kProcNotFound);
    EXPECT_EQ(list, kNoDevInfoList);
}

TEST_P(DeviceSetupContract, TheDriversClassHasNoPresentInterfaceHere) {
    ASSERT_TRUE(setup->OpenLibrary());
    for (std::string_view name : kFunctions) {
        ASSERT_TRUE(setup->FindFunction(name)) << name;
    }
    DevInfoList list = kNoDevInfoList;
    ASSERT_EQ(
        setup->ClassDevs(kUsbIoInterfaceClass, digcf::kPresent | digcf::kDeviceInterface, &list),
        kSuccess);
    ASSERT_NE(list, kNoDevInfoList);

    DeviceInterfaceData data;
    data.size = kDeviceInterfaceDataSize;
    // Index 0 asks for the first interface, so kNoMoreItems here means that the list is empty.
    EXPECT_EQ(setup->EnumInterface(list, kUsbIoInterfaceClass, 0, &data), kNoMoreItems);

    // The record size of the other word width is refused, not taken for the end of the list.
    data.size = kDeviceInterfaceDataSize == 32 ? 28 : 32;
    // Where the native size is 32 this passes 28, otherwise 32; the exact error is left open.
    Status status = setup->EnumInterface(list, kUsbIoInterfaceClass, 0, &data);
    EXPECT_NE(status, kSuccess);
    EXPECT_NE(status, kNoMoreItems);

    EXPECT_EQ(setup->DestroyList(list), kSuccess);
}
