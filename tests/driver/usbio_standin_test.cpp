// The USB road over the real system against a running driver: the device-setup list of the
// driver's interface class, opening an interface and the driver's two requests, through the
// Win32 adapters and the agent's own classes. The driver is the stand-in, which plays devices
// that behave and devices that fail in the ways a real one can.
#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "detect/DeviceIdentity.h"
#include "detect/UsbDeviceLookup.h"
#include "detect/UsbIo.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "support/text.h"
#include "support/usbio_standin.h"

using namespace platform;

namespace {

std::u16string U16(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string Lower(std::u16string text) {
    for (char16_t& c : text) {
        c = static_cast<char16_t>(std::towlower(c));
    }
    return text;
}

// More than the agent's 256-byte reply buffer holds: 300 characters, the alphabet over and over,
// so that a cut in the wrong place shows.
std::wstring LongText() {
    std::wstring text;
    for (int i = 0; i < 300; ++i) {
        text.push_back(static_cast<wchar_t>(L'A' + i % 26));
    }
    return text;
}

const standin::Device kSensor{L"fw-sensor", 0x7C4E, 200, L"Stand-in sensor"};
const standin::Device kOtherMaker{L"fw-other", 0x0908, 0x02BD, L"Kamera \u00fc\u65e5", 0x0407};
const standin::Device kNoText{L"fw-notext", 0x7C4E, 300, std::nullopt};
const standin::Device kLongText{L"fw-long", 0x7C4E, 201, LongText()};
const standin::Device kOldVersion{L"fw-old", 0x7C4E, 202, L"old", 0x0409, 0x022F};
const standin::Device kNewVersion{L"fw-new", 0x7C4E, 203, L"new", 0x0409, 0x0300};
const standin::Device kNewestMinor{L"fw-2ff", 0x7C4E, 204, L"2.FF", 0x0409, 0x02FF};
const standin::Device kHanging{
    L"fw-hang", 0x7C4E, 205, L"hangs", 0x0409, 0x0230, standin::Fault::kDescriptorNeverCompletes};
const standin::Device kVanished{
    L"fw-gone", 0x7C4E, 206, L"gone", 0x0409, 0x0230, standin::Fault::kAbsent};

class UsbIoDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!standin::RunsUnderWine()) {
            return;
        }
        driver_ = std::make_unique<standin::Driver>(L"FwUsbIoStandinTest");
        failure_ = driver_->Install({kSensor, kOtherMaker, kNoText, kLongText, kOldVersion,
                                     kNewVersion, kNewestMinor, kHanging, kVanished});
        if (failure_.empty()) {
            failure_ = driver_->Start();
        }
    }
    static void TearDownTestSuite() { driver_.reset(); }

    void SetUp() override {
        if (!standin::RunsUnderWine()) {
            GTEST_SKIP() << "the stand-in driver runs under Wine only";
        }
        ASSERT_TRUE(failure_.empty())
            << "the stand-in driver is not running: " << Narrow(U16(failure_));
        ASSERT_TRUE(table_.LoadSetupApi());
    }

    // The paths of the class's list, as the system gives them.
    std::vector<std::u16string> ListedPaths() {
        std::vector<std::u16string> paths;
        InterfaceList list(table_, table_.CreateInterfaceList(kUsbIoInterfaceClass));
        EXPECT_TRUE(list);
        CUsbIo usb(table_, io_);
        for (std::uint32_t index = 0; index < 64; ++index) {
            const usbio::Status status =
                usb.InterfacePathAt(list.Get(), index, &kUsbIoInterfaceClass);
            if (status == usbio::kNoMoreInterfaces) {
                break;
            }
            EXPECT_EQ(status, usbio::kSuccess) << "index " << index;
            paths.push_back(usb.DevicePath());
        }
        return paths;
    }

    Win32DeviceSetup setup_;
    Win32DeviceIo io_;
    SetupApiTable table_{setup_};

    static std::unique_ptr<standin::Driver> driver_;
    static std::wstring failure_;
};

std::unique_ptr<standin::Driver> UsbIoDriver::driver_;
std::wstring UsbIoDriver::failure_;

TEST_F(UsbIoDriver, TheListHoldsEveryRegisteredInterfaceInLowerCase) {
    std::vector<std::u16string> listed = ListedPaths();
    std::vector<std::u16string> expected;
    for (const standin::Device& device : driver_->Devices()) {
        expected.push_back(Lower(U16(device.Path())));
    }
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

TEST_F(UsbIoDriver, AnOpenedInterfaceAnswersBothRequests) {
    // Opened through the list, as the lookup does.
    InterfaceList list(table_, table_.CreateInterfaceList(kUsbIoInterfaceClass));
    ASSERT_TRUE(list);
    CUsbIo usb(table_, io_);
    std::uint32_t index = 0;
    for (; usb.InterfacePathAt(list.Get(), index, &kUsbIoInterfaceClass) == usbio::kSuccess;
         ++index) {
        if (usb.DevicePath() == Lower(U16(kSensor.Path()))) {
            break;
        }
    }
    ASSERT_EQ(usb.OpenInterfaceAt(list.Get(), index, &kUsbIoInterfaceClass), usbio::kSuccess);
    ASSERT_TRUE(usb.IsOpen());
    EXPECT_EQ(usb.OpenInterfaceAt(list.Get(), index, &kUsbIoInterfaceClass), usbio::kAlreadyOpen);

    std::array<std::uint8_t, usbio::kDriverInfoSize> info{};
    ASSERT_EQ(usb.QueryDriverInfo(info), usbio::kSuccess);
    EXPECT_EQ(info[0], 0x30);
    EXPECT_EQ(info[1], 0x02);
    EXPECT_TRUE(usb.Capability4());
    EXPECT_TRUE(usb.Capability5());
    EXPECT_FALSE(usb.Capability8());

    // The descriptor request's output is direct: the driver writes through the request's MDL.
    std::array<std::uint8_t, usbio::kDeviceDescriptorSize> device{};
    std::uint32_t size = 0;
    ASSERT_EQ(usb.ReadDeviceDescriptor(device, size), usbio::kSuccess);
    EXPECT_EQ(size, 18u);
    EXPECT_EQ(device[0], 18);
    EXPECT_EQ(device[1], 1);
    EXPECT_EQ(device[8] | (device[9] << 8), 0x7C4E);
    EXPECT_EQ(device[10] | (device[11] << 8), 200);

    std::array<std::uint8_t, 256> reply{};
    size = 256;
    ASSERT_EQ(usb.ReadDescriptor(size, reply.data(), usbio::kStringDescriptorType, 0, 0),
              usbio::kSuccess);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(reply[2] | (reply[3] << 8), 0x0409);

    size = 256;
    ASSERT_EQ(usb.ReadDescriptor(size, reply.data(), usbio::kStringDescriptorType, 5, 0x0409),
              usbio::kSuccess);
    const std::wstring text = *kSensor.text;
    ASSERT_EQ(size, 2 + 2 * text.size());
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(reply.data() + 2), text.size()),
              U16(text));

    // A descriptor the device does not have is a failed request, with the system's error.
    size = 256;
    EXPECT_NE(usb.ReadDescriptor(size, reply.data(), usbio::kStringDescriptorType, 7, 0x0409),
              usbio::kSuccess);
    EXPECT_EQ(size, 0u);

    usb.CloseDevice();
    EXPECT_FALSE(usb.IsOpen());
    EXPECT_EQ(usb.QueryDriverInfo(info), usbio::kDeviceNotOpen);
}

// Each device through the agent's lookup, from the path as the system lists it; and the open on
// its own, for the status that makes the lookup skip or stop.
struct LookupCase {
    const char* name;
    const standin::Device* device;
    usbio::Status openStatus;
    bool read;  // vendor and product come from the device descriptor
    std::u16string text;
};

class UsbIoDriverLookup : public UsbIoDriver, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(UsbIoDriverLookup, GivesTheDevicesNumbersAndText) {
    const LookupCase& c = GetParam();
    const std::u16string path = Lower(U16(c.device->Path()));

    CUsbIo usb(table_, io_);
    EXPECT_EQ(usb.OpenDevicePath(path), c.openStatus);
    EXPECT_EQ(usb.IsOpen(), c.openStatus == usbio::kSuccess);
    usb.CloseDevice();

    CUsbDeviceLookup lookup(table_, io_);
    std::uint16_t vendor = 0xBEEF;
    std::uint16_t product = 0xBEEF;
    EXPECT_EQ(lookup.LookupUsbDevice(path, vendor, product), c.text);
    EXPECT_EQ(vendor, c.read ? c.device->vendor : 0xBEEF);
    EXPECT_EQ(product, c.read ? c.device->product : 0xBEEF);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, UsbIoDriverLookup,
    ::testing::Values(
        LookupCase{"Sensor", &kSensor, usbio::kSuccess, true, u"Stand-in sensor"},
        LookupCase{"OtherMakerInItsOwnLanguage", &kOtherMaker, usbio::kSuccess, true,
                   u"Kamera \u00fc\u65e5"},
        LookupCase{"NoStringFive", &kNoText, usbio::kSuccess, true, u""},
        // 256 bytes come back: the header and 127 characters.
        LookupCase{"TextLongerThanTheBuffer", &kLongText, usbio::kSuccess, true,
                   U16(LongText().substr(0, 127))},
        LookupCase{"Version22F", &kOldVersion, usbio::kVersionMismatch, false, u""},
        LookupCase{"Version300", &kNewVersion, usbio::kVersionMismatch, false, u""},
        LookupCase{"Version2FF", &kNewestMinor, usbio::kSuccess, true, u"2.FF"},
        // Opens (the driver information is answered), but the device descriptor never comes:
        // the bounded wait calls the request off and the numbers stay unread.
        LookupCase{"DescriptorNeverCompletes", &kHanging, usbio::kSuccess, false, u""},
        LookupCase{"VanishedAfterRegistration", &kVanished, usbio::kDeviceNotFound, false, u""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST_F(UsbIoDriver, ARequestThatNeverCompletesIsCalledOffAndTheDeviceStaysUsable) {
    CUsbIo usb(table_, io_);
    ASSERT_EQ(usb.OpenDevicePath(Lower(U16(kHanging.Path()))), usbio::kSuccess);
    std::array<std::uint8_t, usbio::kDeviceDescriptorSize> device{};
    std::uint32_t size = 99;
    EXPECT_EQ(usb.ReadDeviceDescriptor(device, size), usbio::kRequestTimedOut);
    EXPECT_EQ(size, 0u);
    // The cancelled request left the record free: the next request on it is answered.
    std::array<std::uint8_t, usbio::kDriverInfoSize> info{};
    EXPECT_EQ(usb.QueryDriverInfo(info), usbio::kSuccess);
    EXPECT_EQ(info[1], 0x02);
}

TEST_F(UsbIoDriver, TheIdentityOfADeviceTheDriverKnowsKeepsItsPath) {
    CUsbDeviceLookup lookup(table_, io_);
    FakeTextLoader texts;
    CDeviceIdentityParser parser(lookup, texts);

    // The arrival's path in another letter case still finds the device, and stays as it came.
    std::u16string path = U16(kSensor.Path());
    DeviceIdentity identity;
    ASSERT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(path, U16(kSensor.Path()));
    EXPECT_TRUE(identity.fromDriver);
    EXPECT_EQ(identity.deviceText, u"Stand-in sensor");
    EXPECT_EQ(DeviceKeyFor(identity.vendor, identity.product), u"200");

    path = Lower(U16(kOtherMaker.Path()));
    ASSERT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_EQ(DeviceKeyFor(identity.vendor, identity.product), u"298");

    // A device that is not there: read from its path, which is upper-cased.
    path = u"\\\\?\\usb#vid_7c4e&pid_00ca#fw-absent#{70e6da79-30f8-4927-a422-29d2b9d98837}";
    ASSERT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    EXPECT_FALSE(identity.fromDriver);
    EXPECT_EQ(identity.deviceText, u"");
    EXPECT_EQ(path,
              u"\\\\?\\USB#VID_7C4E&PID_00CA#FW-ABSENT#{70E6DA79-30F8-4927-A422-29D2B9D98837}");
    EXPECT_EQ(DeviceKeyFor(identity.vendor, identity.product), u"202");
}

// The device goes between the list and the open: the list still names it, the open finds
// nothing, and the lookup skips it.
TEST(UsbIoDriverVanishing, ADeviceThatGoesAfterTheListWasTakenIsNotFound) {
    if (!standin::RunsUnderWine()) {
        GTEST_SKIP() << "the stand-in driver runs under Wine only";
    }
    const standin::Device leaving{L"fw-leaving", 0x7C4E, 207, L"leaving"};
    standin::Driver driver(L"FwUsbIoStandinGone");
    std::wstring failure = driver.Install({leaving});
    if (failure.empty()) {
        failure = driver.Start();
    }
    ASSERT_TRUE(failure.empty()) << "the stand-in driver is not running: " << Narrow(U16(failure));

    Win32DeviceSetup setup;
    Win32DeviceIo io;
    SetupApiTable table(setup);
    InterfaceList list(table, table.CreateInterfaceList(kUsbIoInterfaceClass));
    ASSERT_TRUE(list);
    CUsbIo usb(table, io);
    ASSERT_EQ(usb.InterfacePathAt(list.Get(), 0, &kUsbIoInterfaceClass), usbio::kSuccess);
    EXPECT_EQ(usb.DevicePath(), Lower(U16(leaving.Path())));

    driver.Stop();
    EXPECT_EQ(usb.OpenInterfaceAt(list.Get(), 0, &kUsbIoInterfaceClass), usbio::kDeviceNotFound);
    EXPECT_FALSE(usb.IsOpen());
    CUsbDeviceLookup lookup(table, io);
    std::uint16_t vendor = 0xBEEF;
    std::uint16_t product = 0xBEEF;
    EXPECT_EQ(lookup.LookupUsbDevice(U16(leaving.Path()), vendor, product), u"");
    EXPECT_EQ(vendor, 0xBEEF);
    EXPECT_EQ(product, 0xBEEF);
}

}  // namespace
