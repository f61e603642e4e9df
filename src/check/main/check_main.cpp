// Entry point of prg517u-check.exe, the vendors' console tool: installs the system's services
// behind the ports, runs the check and writes what it found.
#include <string>
#include <vector>

#include "check/CheckRun.h"
#include "check/StreamOutput.h"
#include "detect/DeviceIdentity.h"
#include "detect/SetupApiTable.h"
#include "detect/UsbDeviceLookup.h"
#include "platform/text_loader.h"
#include "platform/win32/codepage_win32.h"
#include "platform/win32/console_win32.h"
#include "platform/win32/device_io_win32.h"
#include "platform/win32/device_setup_win32.h"
#include "platform/win32/dll_search.h"
#include "platform/win32/file_search_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/volumes_win32.h"
#include "platform/win32/win32.h"

namespace {

// The tool loads no language module; the device identity's messages have no text here.
class NoTexts final : public platform::ITextLoader {
public:
    std::u16string LoadText(std::uint32_t) override { return {}; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Before anything is loaded: the device-setup library comes from the system folder only.
    platform::win32::RestrictDllSearch();
    static const platform::Win32AnsiCodePage ansiCodePage;
    platform::SetAnsiCodePage(&ansiCodePage);

    platform::Win32StandardStream out(STD_OUTPUT_HANDLE);
    platform::Win32StandardStream err(STD_ERROR_HANDLE);
    try {
        std::vector<std::u16string> arguments;
        for (int i = 1; i < argc; ++i) {
            arguments.push_back(platform::win32::U16(argv[i]));
        }
        platform::Win32Registry registry;
        platform::Win32FileSearch files;
        platform::Win32DeviceSetup deviceSetup;
        platform::Win32DeviceIo deviceIo;
        SetupApiTable setupApi(deviceSetup);
        CUsbDeviceLookup lookup(setupApi, deviceIo);
        NoTexts texts;
        CDeviceIdentityParser devices(lookup, texts);

        platform::Win32Volumes volumes;
        const check::CheckOutput output =
            check::RunCheck(arguments, {registry, files, devices, &volumes});
        check::WriteOutput(out, output.out);
        check::WriteOutput(err, output.err);
        return output.exitCode;
    } catch (...) {
        // Whatever went wrong, the caller gets an answer and an exit code, never a crash box.
        check::WriteOutput(err, u"prg517u-check: internal error\n");
        return check::kExitUsage;
    }
}
