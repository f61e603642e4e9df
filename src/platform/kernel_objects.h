#pragma once
// The kernel-object port: named and unnamed mutexes and events as the system gives them out,
// with the last-error value of every call, so that the logic can tell an object it created from
// one that another process holds already.
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/port_handle.h"
#include "platform/status.h"

namespace platform {

// A handle of this process. Both 0 and all bits set (INVALID_HANDLE_VALUE) mean none.
using KernelHandle = std::uintptr_t;
inline constexpr KernelHandle kNoHandle = 0;
inline constexpr KernelHandle kInvalidHandleValue = ~KernelHandle{0};

inline constexpr bool IsValidKernelHandle(KernelHandle handle) {
    return handle != kNoHandle && handle != kInvalidHandleValue;
}

namespace eventaccess {
inline constexpr std::uint32_t kModifyState = 0x0002;  // EVENT_MODIFY_STATE
inline constexpr std::uint32_t kSynchronize = 0x00100000;
inline constexpr std::uint32_t kAllAccess = 0x001F0003;  // EVENT_ALL_ACCESS
}  // namespace eventaccess

// Answers of a wait.
namespace waitresult {
inline constexpr std::uint32_t kObject0 = 0;          // WAIT_OBJECT_0: the object is signalled
inline constexpr std::uint32_t kAbandoned = 0x80;     // WAIT_ABANDONED: a mutex whose owner ended
inline constexpr std::uint32_t kTimeout = 0x102;      // WAIT_TIMEOUT
inline constexpr std::uint32_t kFailed = 0xFFFFFFFF;  // WAIT_FAILED
}  // namespace waitresult

class IKernelObjects {
public:
    virtual ~IKernelObjects() = default;

    // Named objects are created with a security descriptor whose only entry gives the user of
    // the process all access: no other account (another user of the machine, a service) may open
    // them, and the process's integrity level keeps lower-level processes out as well. Should that
    // descriptor not be available, the account's default security applies.
    //
    // CreateMutexW, not initially owned. `lastError` receives the
    // thread's last-error value right after the call: 0 for a new object, kAlreadyExists when
    // the name was taken by a mutex already (the handle is then one to that mutex).
    virtual KernelHandle CreateNamedMutex(std::u16string_view name, Status* lastError) = 0;
    // CreateEventW without a name, default security.
    virtual KernelHandle CreateUnnamedEvent(bool manualReset, bool initiallySignalled,
                                            Status* lastError) = 0;
    // CreateEventW with a name (and the security above); an existing event of that name is opened
    // instead (kAlreadyExists), its state untouched. Creating a mutex or an event under a name that
    // an object of the other kind holds fails with kInvalidHandle.
    virtual KernelHandle CreateNamedEvent(std::u16string_view name, bool manualReset,
                                          bool initiallySignalled, Status* lastError) = 0;
    // OpenEventW. A missing name gives kNoHandle and kFileNotFound, a name that another kind of
    // object holds kInvalidHandle. After a successful open `lastError` means nothing.
    virtual KernelHandle OpenNamedEvent(std::u16string_view name, std::uint32_t access,
                                        bool inheritHandle, Status* lastError) = 0;
    // SetEvent. Setting a signalled event changes nothing.
    virtual bool SetEvent(KernelHandle event) = 0;
    // WaitForSingleObject with a time-out of 0: never blocks. An auto-reset event that answers
    // kObject0 is non-signalled again afterwards.
    virtual std::uint32_t Poll(KernelHandle object) = 0;
    // CloseHandle. An object disappears with the last handle to it, and its name with it.
    virtual bool Close(KernelHandle handle) = 0;
};

// Owns one handle of the port and closes it. Both kNoHandle and kInvalidHandleValue hold nothing.
struct KernelObjectTraits : PortHandleTraits<IKernelObjects, KernelHandle, kNoHandle> {
    static constexpr bool IsHeld(KernelHandle handle) { return IsValidKernelHandle(handle); }
    static void Close(IKernelObjects& kernel, KernelHandle handle) { kernel.Close(handle); }
};
using KernelObject = PortHandle<KernelObjectTraits>;

}  // namespace platform
