#pragma once
// Base of the kernel-object wrappers: one handle, the status of the call that obtained it, and
// the closing of that handle when the wrapper goes.
#include "platform/kernel_objects.h"

class CMclKernel {
public:
    CMclKernel(const CMclKernel&) = delete;
    CMclKernel& operator=(const CMclKernel&) = delete;

    // The held handle; kNoHandle when none is held.
    virtual platform::KernelHandle GetHandle() const { return handle; }
    // kInvalidHandle until a handle was obtained, 0 after a successful open or an unnamed
    // creation, the last-error value of a named creation (kAlreadyExists: it existed already).
    virtual platform::Status GetStatus() const { return status; }
    virtual ~CMclKernel() = 0;

protected:
    explicit CMclKernel(platform::IKernelObjects& kernelObjects) : kernel(kernelObjects) {}

    // Closes a valid handle and forgets it.
    void CloseHandle();

    platform::IKernelObjects& kernel;
    platform::KernelHandle handle = platform::kNoHandle;
    platform::Status status = platform::kInvalidHandle;
};
