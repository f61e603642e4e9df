/*
 * Exercises the device-setup function table, the CUsbIo wrapper around one USB device and the
 * lookup that turns a device path into a text and two ID numbers, all against a simulated system.
 * A UsbWorld holds the simulated setup library, the simulated devices and the table through which
 * the code reaches that library. A case first changes this world, then runs the code on it and
 * compares statuses, texts or the requests the device recorded. Many tests end by asking the world
 * whether everything was closed again, so objects under test often sit in an inner scope.
 */
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detect/UsbDeviceLookup.h"
#include "detect/UsbIo.h"
#include "support/text.h"
#include "support/usb_world.h"

using platform::SimulatedUsbIoDevice;

namespace {

// --- The device-setup table ---

TEST(SetupApiTable, LoadsOnFirstUseAndKeepsTheLibraryUntilUnloaded) {
    platform::FakeDeviceSetup setup;
    {
        // Constructing the table loads nothing; the first CreateInterfaceList does. The inner
        // scope ends the table's life while the fake setup is still there to be asked about it.
        SetupApiTable table(setup);
        EXPECT_FALSE(setup.IsLibraryLoaded());
        platform::DevInfoList first = table.CreateInterfaceList(kUsbIoInterfaceClass);
        platform::DevInfoList second = table.CreateInterfaceList(kUsbIoInterfaceClass);
        EXPECT_NE(first, platform::kNoDevInfoList);
        EXPECT_NE(second, platform::kNoDevInfoList);
        table.DestroyInterfaceList(first);
        table.DestroyInterfaceList(second);
        // The "no list" value may be passed to DestroyInterfaceList as well, so a caller need not
        // test for it first.
        table.DestroyInterfaceList(platform::kNoDevInfoList);
        // Two lists were created with a single load, and destroying both did not unload the
        // library.
        EXPECT_EQ(setup.libraryLoads, 1);
        EXPECT_EQ(setup.OpenListCount(), 0u);
        EXPECT_EQ(setup.classDevsFlags, (std::vector<std::uint32_t>{0x12, 0x12}));
        EXPECT_TRUE(setup.IsLibraryLoaded());
    }
    EXPECT_FALSE(setup.IsLibraryLoaded());  // freed at the end of the program
    EXPECT_EQ(setup.libraryFrees, 1);
}

// Loading is all or nothing: if one function cannot be found, the library is released at once and
// the table counts as not loaded. No failure is remembered, so CreateInterfaceList makes a second
// attempt of its own, which is why loads and frees both stand at 2.
TEST(SetupApiTable, MissingFunctionFreesTheLibraryAndTheNextUseTriesAgain) {
    platform::FakeDeviceSetup setup;
    SetupApiTable table(setup);
    setup.missingFunctions = {std::string(platform::kSetupDiGetDeviceInterfaceDetail)};
    EXPECT_FALSE(table.LoadSetupApi());
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_FALSE(setup.IsLibraryLoaded());
    EXPECT_EQ(table.CreateInterfaceList(kUsbIoInterfaceClass), platform::kNoDevInfoList);
    EXPECT_EQ(setup.libraryLoads, 2);
    EXPECT_EQ(setup.libraryFrees, 2);

    // With the function back, the same table object loads on the third attempt.
    setup.missingFunctions.clear();
    EXPECT_TRUE(table.LoadSetupApi());
    table.UnloadSetupApi();
    EXPECT_FALSE(setup.IsLibraryLoaded());
}

// Both ways of getting no list end in the same value: first the library itself is absent, then it
// loads but the system refuses the list.
TEST(SetupApiTable, WithoutTheLibraryThereIsNoList) {
    platform::FakeDeviceSetup setup;
    setup.libraryPresent = false;
    SetupApiTable table(setup);
    EXPECT_EQ(table.CreateInterfaceList(kUsbIoInterfaceClass), platform::kNoDevInfoList);
    setup.libraryPresent = true;
    setup.classDevsFailure = platform::kAccessDenied;
    EXPECT_EQ(table.CreateInterfaceList(kUsbIoInterfaceClass), platform::kNoDevInfoList);
}

// --- Status values of CUsbIo ---

struct StatusCase {
    const char* name;
    // Runs after the sensor has been added and before the interface list is created, so a change
    // made here also affects the creation of the list.
    std::function<void(UsbWorld&)> arrange;
    // Gets a fresh CUsbIo and the list, and returns the status to compare.
    std::function<usbio::Status(CUsbIo&, platform::DevInfoList)> act;
    usbio::Status expected;
    // False for the failing opens: a device that was opened part of the way has to be closed again
    // before the status is returned.
    bool openAfterwards = false;
};

// GoogleTest finds this by its name and parameter types and prints the case name with it instead
// of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class UsbIoStatusTest : public ::testing::TestWithParam<StatusCase> {};

// Adds one sensor, lets the case disturb the world, and runs the action. The device object is
// declared after the list and is therefore destroyed before it, and both are gone when AllClosed
// is asked.
TEST_P(UsbIoStatusTest, AnswersTheStatus) {
    const StatusCase& c = GetParam();
    UsbWorld world;
    world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
    c.arrange(world);
    {
        InterfaceList list(world.table, world.table.CreateInterfaceList(kUsbIoInterfaceClass));
        CUsbIo usb(world.table, world.io);
        EXPECT_EQ(c.act(usb, list.Get()), c.expected);
        EXPECT_EQ(usb.IsOpen(), c.openAfterwards);
        // Asked while the CUsbIo object is still alive, so a failed call must have released its
        // device and its request event itself and not left them to the destructor.
        if (!c.openAfterwards) {
            EXPECT_EQ(world.io.OpenDeviceCount(), 0u);
            EXPECT_EQ(world.io.OpenRequestCount(), 0u);
        }
    }
    EXPECT_TRUE(world.AllClosed());
}

void Nothing(UsbWorld&) {}

// Opening covers the whole chain: finding interface 0, opening its path, creating the request
// event and asking the driver for its information. A failure at any of these points shows in the
// status.
usbio::Status OpenFirst(CUsbIo& usb, platform::DevInfoList list) {
    return usb.OpenInterfaceAt(list, 0, &kUsbIoInterfaceClass);
}

// Only reads the path and opens no device, so the enumeration and detail failures below are seen
// on their own.
usbio::Status PathOfFirst(CUsbIo& usb, platform::DevInfoList list) {
    return usb.InterfacePathAt(list, 0, &kUsbIoInterfaceClass);
}

// System errors mostly come back unchanged, while some conditions have a usbio status of their
// own. The detail size shows the borders: 0 and 3 both give kDetailSizeZero, because 3 bytes do
// not even hold the fixed part of the record, whereas 12 passes that test but is too small for the
// path and gives kInsufficientBuffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsbIoStatusTest,
    ::testing::Values(
        StatusCase{"OpensTheFirstInterface", Nothing, OpenFirst, usbio::kSuccess, true},
        StatusCase{
            "OpenOfAMissingPath", Nothing,
            [](CUsbIo& usb, platform::DevInfoList) { return usb.OpenDevicePath(kOtherPath); },
            usbio::kDeviceNotFound},
        StatusCase{"OpenRefusedBySystem",
                   [](UsbWorld& w) {
                       // A refusal by the system is passed on as it is, unlike a path that does
                       // not exist, which becomes kDeviceNotFound.
                       w.io.FindDevice(kSensorPath)->openFailure = platform::kAccessDenied;
                   },
                   OpenFirst, platform::kAccessDenied},
        StatusCase{"RequestEventUnavailable",
                   [](UsbWorld& w) { w.io.requestEventFailure = platform::kNotEnoughMemory; },
                   OpenFirst, usbio::kNoMemory},
        StatusCase{"DriverInformationFails",
                   [](UsbWorld& w) {
                       // The device itself opens here and only the request that follows fails, so
                       // the open has to be undone.
                       w.io.FindDevice(kSensorPath)->driverInfoFailure = platform::kGenFailure;
                   },
                   OpenFirst, platform::kGenFailure},
        StatusCase{"RequestWithoutOpenDevice", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList) {
                       // The buffer has the 12 bytes that the driver information request asks for,
                       // so the closed device is the only reason to fail.
                       std::array<std::uint8_t, 12> info{};
                       return usb.QueryDriverInfo(info);
                   },
                   usbio::kDeviceNotOpen},
        StatusCase{"OpenInterfaceWhileOpen", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList list) {
                       // The first open has to succeed for the second to mean anything. The
                       // refused second open leaves the first device open, hence the true at the
                       // end of the case.
                       EXPECT_EQ(OpenFirst(usb, list), usbio::kSuccess);
                       return OpenFirst(usb, list);
                   },
                   usbio::kAlreadyOpen, true},
        StatusCase{"OpenPathWhileOpen", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList list) {
                       EXPECT_EQ(OpenFirst(usb, list), usbio::kSuccess);
                       return usb.OpenDevicePath(kSensorPath);
                   },
                   usbio::kAlreadyOpen, true},
        StatusCase{"NoList", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList) {
                       return usb.InterfacePathAt(platform::kNoDevInfoList, 0,
                                                  &kUsbIoInterfaceClass);
                   },
                   usbio::kMissingArgument},
        StatusCase{"NoClass", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList list) {
                       return usb.InterfacePathAt(list, 0, nullptr);
                   },
                   usbio::kMissingArgument},
        StatusCase{"FunctionMissing",
                   [](UsbWorld& w) {
                       // Functions are looked up when the library is loaded, so the table is
                       // unloaded first to make sure the next use looks them up again and notices
                       // the absent one. The list for this case cannot be created either, which is
                       // why the action brings a value of its own.
                       w.table.UnloadSetupApi();
                       w.setup.missingFunctions = {
                           std::string(platform::kSetupDiEnumDeviceInterfaces)};
                   },
                   [](CUsbIo& usb, platform::DevInfoList) {
                       // Any list value: the library is checked before the list is used.
                       return usb.InterfacePathAt(0x1234, 0, &kUsbIoInterfaceClass);
                   },
                   usbio::kSetupApiUnavailable},
        StatusCase{"PastTheLastInterface", Nothing,
                   [](CUsbIo& usb, platform::DevInfoList list) {
                       // The world has one interface, so index 1 is the first one past the end.
                       // Only this normal end of the enumeration gives kNoMoreInterfaces; the next
                       // case shows another enumeration error coming through unchanged.
                       return usb.InterfacePathAt(list, 1, &kUsbIoInterfaceClass);
                   },
                   usbio::kNoMoreInterfaces},
        StatusCase{"EnumerationFailsOtherwise",
                   [](UsbWorld& w) { w.setup.interfaces[0].enumFailure = platform::kAccessDenied; },
                   PathOfFirst, platform::kAccessDenied},
        StatusCase{"DetailSizeZero", [](UsbWorld& w) { w.setup.interfaces[0].detailSize = 0; },
                   PathOfFirst, usbio::kDetailSizeZero},
        StatusCase{"DetailSizeSmallerThanTheRecordsFixedPart",
                   [](UsbWorld& w) { w.setup.interfaces[0].detailSize = 3; }, PathOfFirst,
                   usbio::kDetailSizeZero},
        StatusCase{"DetailSizeTooSmallForThePath",
                   [](UsbWorld& w) { w.setup.interfaces[0].detailSize = 12; }, PathOfFirst,
                   platform::kInsufficientBuffer},
        StatusCase{
            "DetailFetchFails",
            [](UsbWorld& w) { w.setup.interfaces[0].detailFailure = platform::kAccessDenied; },
            PathOfFirst, platform::kAccessDenied}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The driver's interface version ---

struct VersionCase {
    // The high byte is the major version and the low byte the minor one. 0x022F fails because 0x2F
    // is below 0x30, and 0x0300 fails although it is the larger number, because the major version
    // must be exactly 2.
    std::uint16_t version;
    bool accepted;
};

class InterfaceVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(InterfaceVersionTest, MajorTwoFromMinorThirtyHexIsAccepted) {
    UsbWorld world;
    world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor").interfaceVersion =
        GetParam().version;
    CUsbIo usb(world.table, world.io);
    EXPECT_EQ(usb.OpenDevicePath(kSensorPath),
              GetParam().accepted ? usbio::kSuccess : usbio::kVersionMismatch);
    EXPECT_EQ(usb.IsOpen(), GetParam().accepted);
    // Also called after a refused open, so closing an object that has no open device must be
    // allowed.
    usb.CloseDevice();
    EXPECT_TRUE(world.AllClosed());
}

INSTANTIATE_TEST_SUITE_P(Versions, InterfaceVersionTest,
                         ::testing::Values(VersionCase{0x0230, true}, VersionCase{0x02FF, true},
                                           VersionCase{0x022F, false}, VersionCase{0x0300, false},
                                           VersionCase{0x0130, false}, VersionCase{0x0000, false},
                                           VersionCase{0x0231, true}),
                         [](const auto& info) {
                             // The letter v, four hexadecimal digits and the terminating zero take
                             // 6 of the 8 bytes. GoogleTest needs a distinct name for each case,
                             // made of letters, digits and underscores.
                             char name[8];
                             std::snprintf(name, sizeof name, "v%04X", info.param.version);
                             return std::string(name);
                         });

TEST(UsbIo, KeepsTheDriverCapabilityBits) {
    UsbWorld world;
    // Bits 4, 8 and 31 are set. Bit 5 stays clear between them, so a getter that reads a
    // neighbouring bit or merely tests the word for non-zero would be noticed.
    world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor").capabilityWord =
        (1u << 4) | (1u << 8) | (1u << 31);
    CUsbIo usb(world.table, world.io);
    ASSERT_EQ(usb.OpenDevicePath(kSensorPath), usbio::kSuccess);
    EXPECT_TRUE(usb.Capability4());
    EXPECT_FALSE(usb.Capability5());
    EXPECT_TRUE(usb.Capability8());
}

TEST(UsbIo, ReadsTheDevicePathOfTheInterfaceDetail) {
    UsbWorld world;
    world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
    // The path has to end at its terminating zero and not at the end of the record, or the spare
    // room would become part of it.
    world.setup.interfaces[0].detailSize = 400;  // more room than the path needs
    InterfaceList list(world.table, world.table.CreateInterfaceList(kUsbIoInterfaceClass));
    CUsbIo usb(world.table, world.io);
    ASSERT_EQ(usb.InterfacePathAt(list.Get(), 0, &kUsbIoInterfaceClass), usbio::kSuccess);
    EXPECT_EQ(usb.DevicePath(), kSensorPath);
    // No device was opened here; closing still clears the path that InterfacePathAt stored.
    usb.CloseDevice();
    EXPECT_EQ(usb.DevicePath(), u"");
}

// --- LookupUsbDevice ---

constexpr std::uint16_t kUnset = 0xABCD;

struct LookupCase {
    const char* name;
    std::function<void(UsbWorld&)> arrange;
    std::u16string path;
    std::u16string text;
    // kUnset here and in product means that the lookup must leave the caller's variables alone.
    std::uint16_t vendor;
    std::uint16_t product;
};

void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

// Both numbers start as kUnset and not as zero, so a variable that was never written can be told
// from one that was cleared. AllClosed is asked while the lookup object still exists: each lookup
// has to close its list and device before it returns.
TEST_P(LookupTest, ReadsTheDeviceWithThatPath) {
    const LookupCase& c = GetParam();
    UsbWorld world;
    c.arrange(world);
    CUsbDeviceLookup lookup(world.table, world.io);
    std::uint16_t vendor = kUnset;
    std::uint16_t product = kUnset;
    EXPECT_EQ(lookup.LookupUsbDevice(c.path, vendor, product), c.text);
    EXPECT_EQ(vendor, c.vendor);
    EXPECT_EQ(product, c.product);
    EXPECT_TRUE(world.AllClosed());
}

// The other device is added first and so is interface 0, which makes the lookup step past a device
// that does not match before it reaches the sensor at index 1.
void SensorAndOther(UsbWorld& w) {
    w.AddUsbDevice(kOtherPath, 0x7C4E, 0x012C, u"Other");
    w.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
}

// Needs a sensor in the world, because the result of the search is dereferenced without a test;
// the cases call SensorAndOther first.
SimulatedUsbIoDevice& Sensor(UsbWorld& w) {
    return *w.io.FindDevice(kSensorPath);
}

// Changes only the letters a to z, which is enough for the device paths used here.
std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return text;
}

// The expected numbers show how far a lookup came. Vendor and product are set as soon as the
// device descriptor has been read, so a failure before that leaves kUnset in both, while a string
// descriptor that fails later costs only the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    ::testing::Values(
        LookupCase{"FindsTheDeviceAmongOthers", SensorAndOther, kSensorPath, u"Sensor", 0x7C4E,
                   0x00C8},
        LookupCase{"PathComparisonIgnoresLetterCase", SensorAndOther, Upper(kSensorPath), u"Sensor",
                   0x7C4E, 0x00C8},
        LookupCase{"NoInterfaceOfTheClass", [](UsbWorld&) {}, kSensorPath, u"", kUnset, kUnset},
        LookupCase{"OnlyInterfacesOfAnotherClass",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       for (auto& i : w.setup.interfaces) {
                           // One changed bit makes it a different class, so the list for
                           // kUsbIoInterfaceClass comes out empty although both devices are
                           // present.
                           i.interfaceClass.data1 ^= 1;
                       }
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"NoDeviceWithThatPath",
                   [](UsbWorld& w) { w.AddUsbDevice(kOtherPath, 0x7C4E, 0x012C, u"Other"); },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"DeviceSetupLibraryMissing",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       w.setup.libraryPresent = false;
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"InterfaceListRefused",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       w.setup.classDevsFailure = platform::kAccessDenied;
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"AnInterfaceThatCannotBeOpenedIsSkipped",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Failing to open interface 0 does not end the search; the sensor at index
                       // 1 is still found.
                       w.io.FindDevice(kOtherPath)->openFailure = platform::kAccessDenied;
                   },
                   kSensorPath, u"Sensor", 0x7C4E, 0x00C8},
        LookupCase{"AnUnreadableListEndsTheSearch",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Here the list itself cannot be read at index 0, and the search stops
                       // there. The sensor at index 1 is not reached, unlike in the case above,
                       // where only the open failed.
                       w.setup.interfaces[0].detailFailure = platform::kAccessDenied;
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"DriverVersionRefused",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // The path is right, but major version 3 makes the open fail, so the
                       // descriptors are not read and the numbers stay unset.
                       Sensor(w).interfaceVersion = 0x0300;
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"DeviceDescriptorFails",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // The key is descriptor type and index: {1, 0} is the device descriptor,
                       // {3, 0} the list of languages and {3, 5} the string holding the device
                       // text.
                       Sensor(w).descriptorFailures[{1, 0}] = platform::kGenFailure;
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"DeviceDescriptorTooShortForTheNumbers",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // In a USB device descriptor the vendor number is in bytes 8 and 9 and the
                       // product number in bytes 10 and 11. With 11 bytes the high byte of the
                       // product is absent, and then neither number is stored.
                       Sensor(w).deviceDescriptor.resize(11);
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"DeviceDescriptorJustLongEnough",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Byte 11 is the last one needed, so the reply may lack the other six of
                       // its 18 bytes.
                       Sensor(w).deviceDescriptor.resize(12);
                   },
                   kSensorPath, u"Sensor", 0x7C4E, 0x00C8},
        LookupCase{"StringDescriptorZeroFails",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Without an answer to the language request the text is not asked for at
                       // all events of a guess: the result is empty, but the numbers read before
                       // stay.
                       Sensor(w).descriptorFailures[{3, 0}] = platform::kGenFailure;
                   },
                   kSensorPath, u"", 0x7C4E, 0x00C8},
        LookupCase{"StringDescriptorFiveFails",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       Sensor(w).descriptorFailures[{3, 5}] = platform::kGenFailure;
                   },
                   kSensorPath, u"", 0x7C4E, 0x00C8},
        LookupCase{"WithoutLanguagesTheTextIsAskedInLanguageZero",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // A successful reply of just the two header bytes offers no language. This
                       // differs from a failed request: the lookup goes on and asks for string 5
                       // with language 0.
                       Sensor(w).SetString(0, 0, {2, 3});
                       Sensor(w).SetString(5, 0,
                                           SimulatedUsbIoDevice::StringDescriptor(u"Neutral"));
                   },
                   kSensorPath, u"Neutral", 0x7C4E, 0x00C8},
        LookupCase{
            "TheFirstLanguageOfferedIsTaken",
            [](UsbWorld& w) {
                SensorAndOther(w);
                // 0x0407 stands before 0x0409 in the list, so string 5 is requested in 0x0407 and
                // the text stored for that language is returned.
                Sensor(w).SetString(0, 0, SimulatedUsbIoDevice::LanguageList({0x0407, 0x0409}));
                Sensor(w).SetString(5, 0x0407, SimulatedUsbIoDevice::StringDescriptor(u"Fühler"));
            },
            kSensorPath, u"Fühler", 0x7C4E, 0x00C8},
        LookupCase{"DriverOverstatingItsReplies",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // The driver claims 1000 bytes more than it sent, so the reported count
                       // cannot be used as a length without limiting it to the buffer.
                       Sensor(w).overstatedBytes = 1000;
                   },
                   kSensorPath, u"Sensor", 0x7C4E, 0x00C8},
        LookupCase{"RequestsCompletingLater",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Both devices are set this way, since the driver information request made
                       // while opening has to be waited for just like the descriptor requests.
                       w.io.FindDevice(kOtherPath)->completeLater = true;
                       Sensor(w).completeLater = true;
                   },
                   kSensorPath, u"Sensor", 0x7C4E, 0x00C8},
        LookupCase{"ADeviceThatNeverAnswersItsDescriptorIsGivenUp",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // The open succeeds, because only descriptor requests hang. The timeout
                       // then counts like a failed device descriptor and ends the lookup with
                       // nothing stored.
                       Sensor(w).hangingCodes = {usbio::kGetDescriptor};
                   },
                   kSensorPath, u"", kUnset, kUnset},
        LookupCase{"AnInterfaceWhoseDriverNeverAnswersIsSkipped",
                   [](UsbWorld& w) {
                       SensorAndOther(w);
                       // Here the hanging request belongs to the open, so after the timeout this
                       // interface is treated as one that cannot be opened and the next is tried.
                       w.io.FindDevice(kOtherPath)->hangingCodes = {usbio::kGetDriverInfo};
                   },
                   kSensorPath, u"Sensor", 0x7C4E, 0x00C8}),
    [](const auto& info) { return std::string(info.param.name); });

// A request the driver never completes is waited for a bounded time, called off, and waited for
// again until the system is done with it; it counts as failed. The object stays usable.
TEST(UsbIo, ARequestThatNeverCompletesTimesOutAndIsCalledOff) {
    UsbWorld world;
    SimulatedUsbIoDevice& device = world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
    CUsbIo usb(world.table, world.io);
    ASSERT_EQ(usb.OpenDevicePath(kSensorPath), usbio::kSuccess);
    // Set after the open, so the object is in normal use when the request starts to hang.
    device.hangingCodes = {usbio::kGetDescriptor};

    std::array<std::uint8_t, usbio::kDeviceDescriptorSize> descriptor{};
    // Starts with a non-zero value, so the 0 expected below proves that the call wrote it.
    std::uint32_t size = 0xDEAD;
    EXPECT_EQ(usb.ReadDeviceDescriptor(descriptor, size), usbio::kRequestTimedOut);
    EXPECT_EQ(size, 0u) << "nothing of a called-off request counts";
    EXPECT_EQ(device.cancelled, 1);
    ASSERT_FALSE(world.io.waitTimeouts.empty());
    EXPECT_EQ(world.io.waitTimeouts.back(), usbio::kRequestTimeoutMs);

    // The same object and the same open device must serve the next request; a record still marked
    // as busy would make this call fail.
    device.hangingCodes.clear();
    EXPECT_EQ(usb.ReadDeviceDescriptor(descriptor, size), usbio::kSuccess)
        << "the record is free for the next request";
    EXPECT_EQ(size, usbio::kDeviceDescriptorSize);
    usb.CloseDevice();
    EXPECT_TRUE(world.AllClosed());
}

TEST(Lookup, IssuesTheDriverRequestsWithTheirCodesAndBuffers) {
    UsbWorld world;
    SimulatedUsbIoDevice& device = world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
    CUsbDeviceLookup lookup(world.table, world.io);
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    lookup.LookupUsbDevice(kSensorPath, vendor, product);
    ASSERT_EQ(device.requests.size(), 4u);
    const auto& r = device.requests;
    // A complete lookup makes four requests in this order: driver information, device descriptor,
    // string 0 for the languages, and string 5 for the text. The last three share one code and
    // differ only in their input.
    EXPECT_EQ(r[0].code, 0x8094206Cu);
    EXPECT_TRUE(r[0].input.empty());
    EXPECT_EQ(r[0].outputSize, 12u);
    EXPECT_EQ(r[1].code, 0x80942006u);
    // Byte 4 is the descriptor type, byte 5 the index, and bytes 6 and 7 the language with the low
    // byte first. In the last request 3, 5, 0x09, 0x04 therefore means string 5 in language
    // 0x0409.
    EXPECT_EQ(r[1].input, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(r[1].outputSize, 18u);
    EXPECT_EQ(r[2].code, 0x80942006u);
    EXPECT_EQ(r[2].input, (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_EQ(r[2].outputSize, 256u);
    EXPECT_EQ(r[3].code, 0x80942006u);
    EXPECT_EQ(r[3].input, (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 5, 0x09, 0x04}));
    EXPECT_EQ(r[3].outputSize, 256u);
}

TEST(Lookup, TheFirstInterfaceWithThePathEndsTheSearchEvenWhenReadingFails) {
    UsbWorld world;
    SimulatedUsbIoDevice& device = world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"Sensor");
    device.descriptorFailures[{1, 0}] = platform::kGenFailure;
    // The same interface listed once more, in other letter case.
    world.setup.AddInterface(kUsbIoInterfaceClass, Upper(kSensorPath));
    CUsbDeviceLookup lookup(world.table, world.io);
    std::uint16_t vendor = kUnset;
    std::uint16_t product = kUnset;
    EXPECT_EQ(lookup.LookupUsbDevice(kSensorPath, vendor, product), u"");
    // Had the search gone on to the second listing, the device would have been opened again and
    // the count would be higher.
    EXPECT_EQ(device.requests.size(), 2u);  // driver information, device descriptor: once
    EXPECT_EQ(vendor, kUnset);
    EXPECT_TRUE(world.AllClosed());
}

// The device text from string descriptor 5 as the device sends it: counted by the bytes
// returned, an odd last byte dropped, cut at the first zero, never past the 256-byte buffer.
struct TextCase {
    const char* name;
    // The complete reply of the device, starting with its length byte and its type byte; the text
    // follows as 16-bit units, low byte first.
    std::vector<std::uint8_t> reply;
    std::u16string text;
    std::uint32_t overstatedBytes = 0;  // a faulty driver's claim beyond what it sent
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DeviceTextTest, IsTakenFromTheBytesReturned) {
    UsbWorld world;
    // The text given here does not matter, because SetString replaces string 5 with the reply of
    // the case.
    platform::SimulatedUsbIoDevice& device = world.AddUsbDevice(kSensorPath, 0x7C4E, 0x00C8, u"");
    device.SetString(5, 0x0409, GetParam().reply);
    device.overstatedBytes = GetParam().overstatedBytes;
    CUsbDeviceLookup lookup(world.table, world.io);
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    EXPECT_EQ(lookup.LookupUsbDevice(kSensorPath, vendor, product), GetParam().text);
}

// Builds a reply longer than the buffer: 200 characters give 2 + 400 = 402 bytes. The length byte
// cannot hold that and is simply 0xFF. The letters run from a to z and start over, so a text cut
// or shifted at the wrong place would differ.
std::vector<std::uint8_t> Long(std::size_t characters) {
    std::vector<std::uint8_t> bytes = {0xFF, 3};
    for (std::size_t i = 0; i < characters; ++i) {
        bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
        bytes.push_back(0);
    }
    return bytes;
}

// The same run of letters as in Long, as the text expected from it.
std::u16string LongText(std::size_t characters) {
    std::u16string text;
    for (std::size_t i = 0; i < characters; ++i) {
        text.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    return text;
}

// Take the bytes returned, subtract the two header bytes and halve the rest. For OddByteCount that
// is 5 - 2 = 3 bytes, so one unit, and the single B is dropped. A full buffer gives (256 - 2) / 2
// = 127 characters. Replies of one byte or none are shorter than the header, so subtracting 2 from
// them unchecked would wrap round.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceTextTest,
    ::testing::Values(TextCase{"Plain", {8, 3, 'A', 0, 'B', 0, 'C', 0}, u"ABC"},
                      TextCase{"NonLatin", {6, 3, 0x1F, 0x04, 0xE8, 0x00}, u"\u041F\u00E8"},
                      TextCase{"OddByteCount", {5, 3, 'A', 0, 'B'}, u"A"},
                      TextCase{"CutAtTheFirstZero", {8, 3, 'A', 0, 0, 0, 'B', 0}, u"A"},
                      TextCase{"LengthByteIgnored", {40, 3, 'A', 0}, u"A"},
                      TextCase{"HeaderOnly", {2, 3}, u""}, TextCase{"OneByte", {2}, u""},
                      TextCase{"Nothing", {}, u""},
                      TextCase{"LongerThanTheBuffer", Long(200), LongText(127)},
                      TextCase{"DriverOverstatingAFullBuffer", Long(200), LongText(127), 1000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
