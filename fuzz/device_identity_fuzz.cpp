// A device interface path from an arrival notification, through the identity (read from a
// simulated device whose replies also come from the input, or parsed from the path) to the
// device key.
#include "combib/kvcom/KVNUM_T.h"
#include "detect/DeviceIdentity.h"
#include "detect/DevicePath.h"
#include "detect/UsbIo.h"
#include "fuzz_input.h"
#include "platform/fake/device_io_fake.h"
#include "platform/fake/device_setup_fake.h"
#include "platform/fake/text_loader_fake.h"

// Builds a fake USB device from the input, or none, then runs the path through ParseDeviceIdentity
// and a successful result through DeviceKeyFor. Bits of the mode byte choose the surroundings: 1
// lists a device, 2 lists it in upper case, 4 delays completion, 8 refuses the open and 16 removes
// the setup library. The lookup and parser end with the inner block, before the table is unloaded
// and the fakes are asked for anything left open.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    platform::FakeDeviceSetup setup;
    platform::FakeDeviceIo io;
    SetupApiTable table{setup};
    platform::FakeTextLoader texts;
    texts.texts[kTextBadHexCharacter] = u"bad %s";

    const std::uint8_t mode = input.Byte();
    const bool withDevice = (mode & 1) != 0;
    std::u16string path = input.Text(200);
    if (withDevice) {
        // The driver lists the device, possibly under another letter case than the notification.
        std::u16string listed = (mode & 2) != 0 ? UpperCaseDevicePath(path) : path;
        setup.AddInterface(kUsbIoInterfaceClass, listed);
        platform::SimulatedUsbIoDevice& device = io.AddDevice(listed);
        device.interfaceVersion = input.U16();
        device.capabilityWord = input.U32();
        device.deviceDescriptor = input.Bytes(40);
        // One value in eight makes the device claim extra bytes; only then is a second byte read
        // for how many.
        device.overstatedBytes = input.Byte() % 8 == 0 ? input.Byte() : 0;
        device.completeLater = (mode & 4) != 0;
        if ((mode & 8) != 0) {
            device.openFailure = platform::kAccessDenied;
        }
        const int strings = input.Byte() % 4;
        for (int i = 0; i < strings; ++i) {
            const std::uint8_t index = input.Byte() % 2 == 0 ? 0 : 5;
            // Up to 300 bytes, more than the 255 that a descriptor's one-byte length field can
            // state.
            device.SetString(index, input.U16(), input.Bytes(300));
        }
    }
    if ((mode & 16) != 0) {
        setup.libraryPresent = false;
    }

    {
        CUsbDeviceLookup lookup(table, io);
        CDeviceIdentityParser parser(lookup, texts);
        const std::u16string original = path;
        DeviceIdentity identity;
        // Filled beforehand so the check below shows that the parser clears old text when no
        // device can supply any.
        identity.deviceText = u"stale";
        const int result = parser.ParseDeviceIdentity(path, identity);
        FUZZ_CHECK(result == 0 || result == -1);
        FUZZ_CHECK(path.size() == original.size());
        // The parser takes the path by reference and may upper-case it in place, but may change
        // nothing else.
        FUZZ_CHECK(path == original || path == UpperCaseDevicePath(original));
        if (!withDevice) {
            FUZZ_CHECK(identity.deviceText.empty());
        }
        // A device string descriptor holds at most 127 characters.
        FUZZ_CHECK(identity.deviceText.size() <= 127);
        if (result == 0) {
            const std::optional<std::u16string> key =
                DeviceKeyFor(identity.vendor, identity.product);
            // An identity may have no key; one that exists has 1 to 5 characters.
            if (key) {
                FUZZ_CHECK(!key->empty() && key->size() <= 5);
            }
        }
    }
    table.UnloadSetupApi();
    FUZZ_CHECK(io.OpenDeviceCount() == 0 && io.OpenRequestCount() == 0);
    FUZZ_CHECK(setup.OpenListCount() == 0 && io.closeErrors == 0);
    return 0;
}
