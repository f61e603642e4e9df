// The detection logic over the real system calls: drive scans with both methods, the device-setup
// library and the USBIO class (empty on a machine without the driver), and a device path that is
// no USBIO device.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "combib/kvcom/KVNUM_T.h"
#include "detect/DeviceIdentity.h"
#include "detect/DriveScanner.h"
#include "detect/UsbDeviceLookup.h"
#include "detect/UsbIo.h"
#include "platform/fake/text_loader_fake.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/volumes_win32.h"
#include "platform/win32/win32.h"
#include "support/named_pipe.h"
#include "support/text.h"

using namespace platform;

namespace {

// The real calls, but without the volume-path function, as on older systems.
class DriveLettersOnly final : public IVolumes {
public:
    // This answer and nothing else differs from the real adapter. The other calls go through to
    // real_, so a scan with this class still sees the machine's actual drives.
    bool HasVolumePathNamesFunction() override { return false; }
    Status FirstVolume(char16_t* name, std::uint32_t nameChars, VolumeFindHandle* find) override {
        return real_.FirstVolume(name, nameChars, find);
    }
    Status NextVolume(VolumeFindHandle find, char16_t* name, std::uint32_t nameChars) override {
        return real_.NextVolume(find, name, nameChars);
    }
    Status CloseVolumeFind(VolumeFindHandle find) override { return real_.CloseVolumeFind(find); }
    Status VolumePathNames(std::u16string_view volumeName, char16_t* paths, std::uint32_t chars,
                           std::uint32_t* returned) override {
        return real_.VolumePathNames(volumeName, paths, chars, returned);
    }
    std::uint32_t LogicalDrives() override { return real_.LogicalDrives(); }
    std::uint32_t DriveType(std::u16string_view root) override { return real_.DriveType(root); }
    Status DiskFreeSpace(std::u16string_view root) override { return real_.DiskFreeSpace(root); }

private:
    Win32Volumes real_;
};

// The match is exact, so letter case and the trailing backslash count: "C:\" is found, "c:\" or
// "C:" is not.
bool Lists(const CDriveScanner& scanner, std::u16string_view path) {
    const auto& paths = scanner.KnownPaths();
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Shared by both scan tests, so the two methods have to give the same results. It expects a
// machine whose system drive is C: and that no drive comes or goes between the scans. A failed
// ASSERT here leaves this helper, not the calling test.
void ExpectScansOfTheSystemDrive(IVolumes& volumes) {
    CDriveScanner scanner(volumes);
    std::u16string first = scanner.ScanDrives();
    EXPECT_TRUE(Lists(scanner, u"C:\\"));
    ASSERT_FALSE(scanner.KnownPaths().empty());
    // A scan returns one path even when it finds several: the last one in the list. If the list
    // ends with D:\, the first scan must return D:\. The empty check above has to come first,
    // because back() on an empty list is undefined.
    EXPECT_EQ(first, scanner.KnownPaths().back());
    EXPECT_FALSE(scanner.LastNewPathKnown());
    for (const std::u16string& path : scanner.KnownPaths()) {
        EXPECT_TRUE(path.ends_with(u"\\")) << Narrow(path);
    }
    // Nothing changes between two scans on a quiet machine.
    EXPECT_EQ(scanner.ScanDrives(), u"");
    // The flag goes with the latest scan: false after the first one, which added paths, and true
    // after the second, which found none to add.
    EXPECT_TRUE(scanner.LastNewPathKnown());
}

TEST(DriveScanWin32, VolumeMethodListsTheSystemDrive) {
    Win32Volumes volumes;
    // Without this function the scan could not use the volume method, and the test would pass or
    // fail for the wrong one.
    ASSERT_TRUE(volumes.HasVolumePathNamesFunction());
    ExpectScansOfTheSystemDrive(volumes);
}

TEST(DriveScanWin32, DriveLetterMethodListsTheSystemDrive) {
    DriveLettersOnly volumes;
    ExpectScansOfTheSystemDrive(volumes);
}

TEST(DriveScanWin32, SystemDriveIsFixedAndAnUnusedLetterHasNoRoot) {
    Win32Volumes volumes;
    EXPECT_EQ(volumes.DriveType(u"C:\\"), drivetype::kFixed);
    EXPECT_EQ(volumes.DiskFreeSpace(u"C:\\"), kSuccess);
    std::uint32_t drives = volumes.LogicalDrives();
    // Bit 0 stands for A: and bit 25 for Z:. The search starts at Z because high letters are the
    // likeliest to be free, and it stops at the first clear bit. With all 26 letters in use
    // nothing is checked here.
    for (int bit = 25; bit >= 0; --bit) {
        if ((drives & (1u << bit)) == 0) {
            // The array has no terminating zero, so the view below gets its length of 3
            // explicitly. With bit 25 clear the root is 'A' + 25, that is "Z:\".
            const char16_t root[] = {static_cast<char16_t>(u'A' + bit), u':', u'\\'};
            EXPECT_EQ(volumes.DriveType(std::u16string_view(root, 3)), drivetype::kNoRootDir);
            break;
        }
    }
}

// --- The USBIO class on a machine without the driver ---

constexpr char16_t kArrivalPath[] =
    u"\\\\?\\usb#vid_7c4e&pid_00c8#5&1&0&1#{70e6da79-30f8-4927-a422-29d2b9d98837}";

TEST(UsbIoWin32, TheDriversClassListIsEmpty) {
    Win32DeviceSetup setup;
    Win32DeviceIo io;
    SetupApiTable table(setup);
    ASSERT_TRUE(table.LoadSetupApi());
    InterfaceList list(table, table.CreateInterfaceList(kUsbIoInterfaceClass));
    // A class without devices still gives a valid list. The emptiness shows only when index 0 is
    // asked for, as kNoMoreInterfaces.
    ASSERT_TRUE(list);
    CUsbIo usb(table, io);
    EXPECT_EQ(usb.InterfacePathAt(list.Get(), 0, &kUsbIoInterfaceClass), usbio::kNoMoreInterfaces);
    EXPECT_EQ(usb.OpenInterfaceAt(list.Get(), 0, &kUsbIoInterfaceClass), usbio::kNoMoreInterfaces);
    // Opening by path has its own failure code, so a caller can tell a device that is gone from
    // the end of an enumeration.
    EXPECT_EQ(usb.OpenDevicePath(kArrivalPath), usbio::kDeviceNotFound);
    EXPECT_FALSE(usb.IsOpen());
}

TEST(UsbIoWin32, AnUnknownDeviceIsReadFromItsPath) {
    Win32DeviceSetup setup;
    Win32DeviceIo io;
    SetupApiTable table(setup);
    CUsbDeviceLookup lookup(table, io);
    // Marker values that the path does not contain. They must survive the failed lookup, which
    // shows that the outputs are left alone when no device is found.
    std::uint16_t vendor = 0xABCD;
    std::uint16_t product = 0xABCD;
    EXPECT_EQ(lookup.LookupUsbDevice(kArrivalPath, vendor, product), u"");
    EXPECT_EQ(vendor, 0xABCD);
    EXPECT_EQ(product, 0xABCD);

    FakeTextLoader texts;
    CDeviceIdentityParser parser(lookup, texts);
    std::u16string path = kArrivalPath;
    DeviceIdentity identity;
    // The lookup above found nothing for this path, yet parsing succeeds, because vendor and
    // product can be read from the path text itself.
    ASSERT_EQ(parser.ParseDeviceIdentity(path, identity), 0);
    // The parser changes the caller's string in place: letters become upper case, including the
    // hexadecimal digits of the class id, so code that compares paths afterwards must expect this
    // form.
    EXPECT_EQ(path, u"\\\\?\\USB#VID_7C4E&PID_00C8#5&1&0&1#{70E6DA79-30F8-4927-A422-29D2B9D98837}");
    // The key is the product number in decimal, without leading zeros: 0x00C8 is 12 * 16 + 8 =
    // 200.
    EXPECT_EQ(DeviceKeyFor(identity.vendor, identity.product), u"200");
}

// --- A device that is no USBIO device: a named pipe ---
// (Requests under way and requests that never complete are the device I/O contract's.)

TEST(DeviceIoWin32, ADeviceThatIsNoUsbIoDeviceIsRefusedAndClosed) {
    // A pipe can be opened by path like a device but does not understand USBIO requests, so the
    // refusal has to come after a successful open.
    NamedPipe pipe = MakeNamedPipe(u"flinkwerk-other");
    ASSERT_TRUE(pipe.server);
    Win32DeviceSetup setup;
    Win32DeviceIo io;
    SetupApiTable table(setup);
    CUsbIo usb(table, io);
    usbio::Status status = usb.OpenDevicePath(pipe.path);
    EXPECT_NE(status, usbio::kSuccess);
    // This code would mean that the open itself had failed and the later check was never reached.
    // The pending code below must not come out either, since the caller needs a final result.
    EXPECT_NE(status, usbio::kDeviceNotFound);
    EXPECT_NE(status, kIoPending);
    EXPECT_FALSE(usb.IsOpen());
}

}  // namespace
