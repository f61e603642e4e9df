#pragma once
// The kernel-object port over the system's mutexes and events. Handles given out are the
// system's HANDLEs; the objects' names are used as given. Named objects get a security
// descriptor for the process's user alone, built once when the port is made.
#include <cstdint>
#include <vector>

#include "platform/kernel_objects.h"

namespace platform {

class Win32KernelObjects final : public IKernelObjects {
public:
    Win32KernelObjects();
    Win32KernelObjects(const Win32KernelObjects&) = delete;
    Win32KernelObjects& operator=(const Win32KernelObjects&) = delete;

    KernelHandle CreateNamedMutex(std::u16string_view name, Status* lastError) override;
    KernelHandle CreateUnnamedEvent(bool manualReset, bool initiallySignalled,
                                    Status* lastError) override;
    KernelHandle CreateNamedEvent(std::u16string_view name, bool manualReset,
                                  bool initiallySignalled, Status* lastError) override;
    KernelHandle OpenNamedEvent(std::u16string_view name, std::uint32_t access, bool inheritHandle,
                                Status* lastError) override;
    bool SetEvent(KernelHandle event) override;
    std::uint32_t Poll(KernelHandle object) override;
    bool Close(KernelHandle handle) override;

private:
    // The SECURITY_ATTRIBUTES for named objects, null when they could not be built. The
    // attributes point into the descriptor, the descriptor into the access list and the list into
    // the user's SID: all four live here.
    void* Security();
    std::vector<std::uint8_t> tokenUser_;
    std::vector<std::uint8_t> accessList_;
    std::vector<std::uint8_t> descriptor_;
    std::vector<std::uint8_t> attributes_;
};

}  // namespace platform
