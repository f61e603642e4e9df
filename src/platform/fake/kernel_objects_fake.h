#pragma once
// In-memory kernel objects. A FakeKernelNamespace is the object namespace of one user logon; each
// FakeKernelObjects is one process in it, with its own handle table. Objects live while some
// process holds a handle to them, and destroying a FakeKernelObjects closes its handles as the
// end of a process does, so that several simulated processes meet through named objects exactly
// as real ones do. The answers (handles, last-error values, wait results) are the system's, which
// the kernel-object contract suite checks against the real thing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel_objects.h"

namespace platform {

class FakeKernelNamespace {
public:
    FakeKernelNamespace();
    ~FakeKernelNamespace();
    FakeKernelNamespace(const FakeKernelNamespace&) = delete;
    FakeKernelNamespace& operator=(const FakeKernelNamespace&) = delete;

    // Whether an object of that name exists (some process holds a handle to it).
    bool Exists(std::u16string_view name) const;
    // Whether the named object is an event in the signalled state.
    bool IsSignalled(std::u16string_view name) const;
    // Makes the existing object of that name refuse every open and create from now on, as an
    // object created by another user or at a higher integrity level does. False when there is
    // no such object.
    bool DenyAccess(std::u16string_view name);

private:
    friend class FakeKernelObjects;
    struct Object;

    std::shared_ptr<Object> Find(std::u16string_view name) const;

    // Names map to the objects while some handle keeps them alive.
    std::map<std::u16string, std::weak_ptr<Object>, std::less<>> names_;
};

class FakeKernelObjects : public IKernelObjects {
public:
    explicit FakeKernelObjects(FakeKernelNamespace& space);
    ~FakeKernelObjects() override;  // the process ends: every handle it holds is closed
    FakeKernelObjects(const FakeKernelObjects&) = delete;
    FakeKernelObjects& operator=(const FakeKernelObjects&) = delete;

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

    // --- Test set-up and inspection. ---

    enum class Call { kCreateNamedMutex, kCreateUnnamedEvent, kCreateNamedEvent, kOpenNamedEvent };
    // The next call of that kind fails with `status` and no handle (one time).
    void FailNext(Call call, Status status);
    std::size_t OpenHandleCount() const { return handles_.size(); }

private:
    using Object = FakeKernelNamespace::Object;

    bool TakeFailure(Call call, Status* lastError);
    KernelHandle Add(std::shared_ptr<Object> object);
    KernelHandle CreateNamed(std::u16string_view name, bool isEvent, bool manualReset,
                             bool initiallySignalled, Status* lastError);

    FakeKernelNamespace& space_;
    std::map<KernelHandle, std::shared_ptr<Object>> handles_;
    KernelHandle nextHandle_ = 0x40;
    std::map<Call, Status> failures_;
    std::vector<std::weak_ptr<Object>> owned_;  // mutexes a wait of this process acquired
};

}  // namespace platform
