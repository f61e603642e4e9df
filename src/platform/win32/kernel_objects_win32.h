#pragma once
// The kernel-object port over the system's mutexes and events. Handles given out are the
// system's HANDLEs; the objects' names are used as given, in the local namespace of the logon.
#include "platform/kernel_objects.h"

namespace platform {

class Win32KernelObjects final : public IKernelObjects {
public:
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
};

}  // namespace platform
