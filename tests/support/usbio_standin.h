#pragma once
// Puts USB devices on the machine for a test, as the USBIO driver would after they arrived: the
// stand-in driver (usbio_standin.sys, built beside the tests) is installed as a kernel service,
// told which devices to play through its service key, started, and each device's interface is
// registered under the driver's device interface class the way the system registers it. A test
// then sends the arrival and removal records to the agent's window.
//
// Every step waits a bounded time and says what failed, so that a driver host that does not come
// up fails the test instead of hanging it (Windows only).
#include "platform/win32/win32.h"

#include <dbt.h>
#include <winsvc.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/scoped_handle.h"

namespace standin {

// What a device of the stand-in does wrong, if anything (the driver's Fault value).
enum class Fault : DWORD {
    kNone = 0,
    kDescriptorNeverCompletes = 1,  // descriptor requests stay pending until cancelled
    kAbsent = 2,                    // registered, but its device is gone: nothing to open
};

inline constexpr wchar_t kInterfaceClass[] = L"{70e6da79-30f8-4927-a422-29d2b9d98837}";

struct Device {
    std::wstring instance;  // the instance part of the path: unique among the test's devices
    WORD vendor = 0x7C4E;
    WORD product = 0;
    std::optional<std::wstring> text;  // string descriptor 5; none: the device has no such string
    WORD language = 0x0409;
    WORD version = 0x0230;  // the driver's interface version
    Fault fault = Fault::kNone;

    // "VID_7C4E&PID_00C8"
    std::wstring HardwareId() const {
        wchar_t id[32];
        ::swprintf(id, 32, L"VID_%04X&PID_%04X", vendor, product);
        return id;
    }
    // The name below \??\ and the registry's spelling: "USB#VID_7C4E&PID_00C8#<instance>#{class}".
    std::wstring Link() const {
        return L"USB#" + HardwareId() + L"#" + instance + L"#" + kInterfaceClass;
    }
    // The interface path, as the registry holds it; the device-setup list gives it in lower case.
    std::wstring Path() const { return L"\\\\?\\" + Link(); }
    std::wstring InstanceId() const { return L"USB\\" + HardwareId() + L"\\" + instance; }
};

namespace detail {

struct ServiceTraits {
    using Handle = SC_HANDLE;
    static Handle Invalid() { return nullptr; }
    static bool IsValid(Handle h) { return h != nullptr; }
    static void Close(Handle h) { ::CloseServiceHandle(h); }
};
using ScopedService = platform::win32::ScopedHandle<ServiceTraits>;
using platform::win32::ScopedKernelHandle;
using platform::win32::ScopedRegKey;

inline constexpr wchar_t kControlSet[] = L"SYSTEM\\CurrentControlSet\\";
// The setup class of USB devices (GUID_DEVCLASS_USB).
inline constexpr wchar_t kUsbSetupClass[] = L"{36fc9e60-c465-11cf-8056-444553540000}";

inline bool WaitUntil(const auto& condition, DWORD milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

inline std::wstring ErrorText(const wchar_t* what, DWORD error) {
    return std::wstring(what) + L" failed with error " + std::to_wstring(error);
}

inline ScopedRegKey CreateKey(const std::wstring& path) {
    HKEY raw = nullptr;
    ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &raw, nullptr);
    return ScopedRegKey(raw);
}

inline bool PutText(HKEY key, const wchar_t* name, const std::wstring& value) {
    return ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
}

inline bool PutDword(HKEY key, const wchar_t* name, DWORD value) {
    return ::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value) == ERROR_SUCCESS;
}

inline std::wstring ModuleFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// Runs a program with its standard handles on a file, and waits for its end. The driver host
// inherits the standard handles of whoever starts the driver; a pipe of the test runner held by
// it would keep the runner waiting after the test ended.
inline std::wstring RunQuietly(const std::wstring& commandLine, DWORD timeoutMilliseconds,
                               std::wstring* output) {
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring logPath = std::wstring(temp) + L"fw-usbio-standin-sc.log";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    ScopedKernelHandle log(::CreateFileW(logPath.c_str(), GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ScopedKernelHandle nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         &inherit, OPEN_EXISTING, 0, nullptr));
    if (!log || !nul) {
        return ErrorText(L"creating the log of the service tool", ::GetLastError());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.Get();
    startup.hStdOutput = log.Get();
    startup.hStdError = log.Get();
    PROCESS_INFORMATION process{};
    std::wstring line = commandLine;
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process)) {
        return ErrorText((L"starting \"" + commandLine + L"\"").c_str(), ::GetLastError());
    }
    ScopedKernelHandle processHandle(process.hProcess);
    ScopedKernelHandle thread(process.hThread);
    if (::WaitForSingleObject(process.hProcess, timeoutMilliseconds) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.hProcess, 1);
        return L"\"" + commandLine + L"\" did not end in time";
    }
    log.Reset();
    ScopedKernelHandle read(::CreateFileW(logPath.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[2048] = {};
    DWORD bytes = 0;
    if (read && ::ReadFile(read.Get(), buffer, sizeof buffer - 1, &bytes, nullptr)) {
        output->assign(buffer, buffer + bytes);  // the tool writes ASCII
    }
    return {};
}

}  // namespace detail

// The stand-in is for Wine's driver host: Windows itself loads no unsigned kernel driver, and a
// test there has no business installing one. Tests skip without Wine.
inline bool RunsUnderWine() {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The stand-in driver as one kernel service with its devices. Install and Start answer an empty
// text on success and what went wrong otherwise; the destructor stops the driver and removes
// the service and every registration it wrote.
class Driver {
public:
    explicit Driver(std::wstring service) : service_(std::move(service)) {}
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    ~Driver() { Remove(); }

    const std::vector<Device>& Devices() const { return devices_; }

    std::wstring Install(std::vector<Device> devices) {
        using namespace detail;
        Remove();
        devices_ = std::move(devices);
        wchar_t system[MAX_PATH] = {};
        ::GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring image = std::wstring(system) + L"\\drivers\\" + service_ + L".sys";
        const std::wstring built = ModuleFolder() + L"usbio_standin.sys";
        if (!::CopyFileW(built.c_str(), image.c_str(), FALSE)) {
            return ErrorText((L"copying " + built + L" to " + image).c_str(), ::GetLastError());
        }
        ScopedService manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager) {
            return ErrorText(L"OpenSCManagerW", ::GetLastError());
        }
        ScopedService service;
        // A service marked for deletion by an earlier run goes when its last handle closes.
        WaitUntil(
            [&] {
                service.Reset(::CreateServiceW(
                    manager.Get(), service_.c_str(), service_.c_str(), SERVICE_ALL_ACCESS,
                    SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                    image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
                return service.IsValid();
            },
            10000);
        if (!service) {
            return ErrorText(L"CreateServiceW", ::GetLastError());
        }

        const std::wstring serviceKey = std::wstring(kControlSet) + L"Services\\" + service_;
        for (std::size_t i = 0; i < devices_.size(); ++i) {
            const Device& device = devices_[i];
            ScopedRegKey key = CreateKey(serviceKey + L"\\Device" + std::to_wstring(i));
            if (!key) {
                return L"cannot write the devices into the service key";
            }
            PutText(key.Get(), L"Link", device.Link());
            PutDword(key.Get(), L"Vendor", device.vendor);
            PutDword(key.Get(), L"Product", device.product);
            if (device.text) {
                PutText(key.Get(), L"Text", *device.text);
            }
            PutDword(key.Get(), L"Language", device.language);
            PutDword(key.Get(), L"Version", device.version);
            PutDword(key.Get(), L"Fault", static_cast<DWORD>(device.fault));
            if (std::wstring failed = Register(device); !failed.empty()) {
                return failed;
            }
        }
        return {};
    }

    // Starts the driver and waits until each device that is not absent can be opened.
    std::wstring Start() {
        using namespace detail;
        std::wstring output;
        if (std::wstring failed = RunQuietly(L"sc.exe start " + service_, 60000, &output);
            !failed.empty()) {
            return failed;
        }
        if (!WaitUntil([&] { return State() == SERVICE_RUNNING; }, 20000)) {
            return L"the driver did not start (service state " + std::to_wstring(State()) +
                   L"); is the driver host available?" +
                   (output.empty() ? L"" : L" sc start said: " + output);
        }
        for (const Device& device : devices_) {
            if (device.fault == Fault::kAbsent) {
                continue;
            }
            const bool opens = WaitUntil(
                [&] {
                    ScopedKernelHandle handle(::CreateFileW(
                        device.Path().c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
                    return handle.IsValid();
                },
                10000);
            if (!opens) {
                return L"the driver runs but " + device.Path() + L" does not open";
            }
        }
        return {};
    }

    // Stops the driver; its devices go with it.
    void Stop() {
        using namespace detail;
        ScopedService manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        ScopedService service(
            manager ? ::OpenServiceW(manager.Get(), service_.c_str(), SERVICE_ALL_ACCESS)
                    : nullptr);
        if (!service) {
            return;
        }
        SERVICE_STATUS status{};
        ::ControlService(service.Get(), SERVICE_CONTROL_STOP, &status);
        WaitUntil([&] { return State() != SERVICE_RUNNING && State() != SERVICE_STOP_PENDING; },
                  20000);
    }

    // Stops the driver and removes the service, its devices and their interface registrations.
    void Remove() {
        using namespace detail;
        Stop();
        for (const Device& device : devices_) {
            Unregister(device);
        }
        ScopedService manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (manager) {
            ScopedService service(::OpenServiceW(manager.Get(), service_.c_str(), DELETE));
            if (service) {
                ::DeleteService(service.Get());
            }
        }
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE,
                         (std::wstring(kControlSet) + L"Services\\" + service_).c_str());
    }

    // The service state (SERVICE_RUNNING, ...), 0 when it cannot be read.
    DWORD State() const {
        using namespace detail;
        ScopedService manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ScopedService service(
            manager ? ::OpenServiceW(manager.Get(), service_.c_str(), SERVICE_QUERY_STATUS)
                    : nullptr);
        SERVICE_STATUS status{};
        if (!service || !::QueryServiceStatus(service.Get(), &status)) {
            return 0;
        }
        return status.dwCurrentState;
    }

private:
    // The interface of a device under the driver's class, as the system registers an interface
    // whose device is present, and the device's instance key.
    static std::wstring Register(const Device& device) {
        using namespace detail;
        const std::wstring interfaceKey = InterfaceKey(device);
        ScopedRegKey top = CreateKey(interfaceKey);
        ScopedRegKey reference = CreateKey(interfaceKey + L"\\#");
        ScopedRegKey control = CreateKey(interfaceKey + L"\\#\\Control");
        ScopedRegKey instance =
            CreateKey(std::wstring(kControlSet) + L"Enum\\" + device.InstanceId());
        if (!top || !reference || !control || !instance ||
            !PutText(top.Get(), L"DeviceInstance", device.InstanceId()) ||
            !PutText(reference.Get(), L"SymbolicLink", device.Path()) ||
            !PutDword(control.Get(), L"Linked", 1) ||
            // The device-setup list takes an interface only from a device with a setup class.
            !PutText(instance.Get(), L"ClassGUID", kUsbSetupClass)) {
            return L"cannot register the interface of " + device.Path();
        }
        return {};
    }

    static void Unregister(const Device& device) {
        using namespace detail;
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, InterfaceKey(device).c_str());
        const std::wstring hardware =
            std::wstring(kControlSet) + L"Enum\\USB\\" + device.HardwareId();
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (hardware + L"\\" + device.instance).c_str());
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, hardware.c_str());  // only when no other instance
    }

    static std::wstring InterfaceKey(const Device& device) {
        return std::wstring(detail::kControlSet) + L"Control\\DeviceClasses\\" + kInterfaceClass +
               L"\\##?#" + device.Link();
    }

    std::wstring service_;
    std::vector<Device> devices_;
};

// Sends a device-interface record to a window as the system broadcasts it after a device arrived
// (DBT_DEVICEARRIVAL) or went (DBT_DEVICEREMOVECOMPLETE): synchronously, so that the receiver has
// handled it when this returns.
inline bool SendInterfaceRecord(HWND window, UINT event, const std::wstring& path) {
    std::vector<BYTE> record(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) +
                             (path.size() + 1) * sizeof(wchar_t));
    auto* header = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(record.data());
    header->dbcc_size = static_cast<DWORD>(record.size());
    header->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(header->dbcc_classguid.Data4, "\xA4\x22\x29\xD2\xB9\xD9\x88\x37", 8);
    header->dbcc_classguid.Data1 = 0x70E6DA79;
    header->dbcc_classguid.Data2 = 0x30F8;
    header->dbcc_classguid.Data3 = 0x4927;
    std::memcpy(header->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_DEVICECHANGE, event,
                                 reinterpret_cast<LPARAM>(record.data()), SMTO_NORMAL, 60000,
                                 &result) != 0;
}

}  // namespace standin
