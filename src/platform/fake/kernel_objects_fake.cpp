/*
 * Simulates events and mutexes shared by several processes. The namespace maps names to weak
 * references while the handle tables of the processes hold the strong ones, so an object goes away
 * with the last handle to it. Create and open calls first use up an injected failure, then find or
 * make an object, and Add turns it into a handle. The namespace must stay alive as long as its
 * processes use it.
 */
#include "platform/fake/kernel_objects_fake.h"

namespace platform {

// Serves both kinds of object: events use manualReset and signalled, mutexes use owner and
// abandoned.
struct FakeKernelNamespace::Object {
    bool isEvent = false;
    bool manualReset = false;
    bool signalled = false;
    bool accessDenied = false;
    // A mutex that a wait acquired: the owning process, and whether it ended while owning it.
    const FakeKernelObjects* owner = nullptr;
    bool abandoned = false;
};

FakeKernelNamespace::FakeKernelNamespace() = default;
FakeKernelNamespace::~FakeKernelNamespace() = default;

std::shared_ptr<FakeKernelNamespace::Object> FakeKernelNamespace::Find(
    std::u16string_view name) const {
    auto it = names_.find(name);
    // An entry whose object is gone locks to null, so it counts as absent even before CreateNamed
    // sweeps it out.
    return it == names_.end() ? nullptr : it->second.lock();
}

bool FakeKernelNamespace::Exists(std::u16string_view name) const {
    return Find(name) != nullptr;
}

bool FakeKernelNamespace::IsSignalled(std::u16string_view name) const {
    std::shared_ptr<Object> object = Find(name);
    return object && object->isEvent && object->signalled;
}

bool FakeKernelNamespace::DenyAccess(std::u16string_view name) {
    std::shared_ptr<Object> object = Find(name);
    if (!object) {
        return false;
    }
    // Handles already open keep working, because only creating and opening look at this flag.
    object->accessDenied = true;
    return true;
}

FakeKernelObjects::FakeKernelObjects(FakeKernelNamespace& space) : space_(space) {}

// The body runs before handles_ is destroyed. Mutexes that another process also holds are marked
// here, so that its next Poll learns of the abandonment and owner does not point to a dead
// process.
FakeKernelObjects::~FakeKernelObjects() {
    for (const std::weak_ptr<Object>& weak : owned_) {
        std::shared_ptr<Object> object = weak.lock();
        if (object && object->owner == this) {
            object->owner = nullptr;
            object->abandoned = true;
        }
    }
}

void FakeKernelObjects::FailNext(Call call, Status status) {
    // A second failure set for the same kind before it is used replaces the first.
    failures_[call] = status;
}

bool FakeKernelObjects::TakeFailure(Call call, Status* lastError) {
    auto it = failures_.find(call);
    if (it == failures_.end()) {
        return false;
    }
    *lastError = it->second;
    failures_.erase(it);
    return true;
}

KernelHandle FakeKernelObjects::Add(std::shared_ptr<Object> object) {
    // Numbers run 0x40, 0x44, 0x48 and are not reused after Close, so a stale handle never reaches
    // a newer object.
    KernelHandle handle = nextHandle_;
    nextHandle_ += 4;
    handles_[handle] = std::move(object);
    return handle;
}

KernelHandle FakeKernelObjects::CreateNamed(std::u16string_view name, bool isEvent,
                                            bool manualReset, bool initiallySignalled,
                                            Status* lastError) {
    // Names whose objects have all been closed are free again.
    std::erase_if(space_.names_, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<Object> existing = space_.Find(name);
    if (existing) {
        // The kind is compared before access, so a denied object of another kind still answers
        // kInvalidHandle.
        if (existing->isEvent != isEvent) {
            *lastError = kInvalidHandle;  // the name belongs to an object of another kind
            return kNoHandle;
        }
        if (existing->accessDenied) {
            *lastError = kAccessDenied;
            return kNoHandle;
        }
        *lastError = kAlreadyExists;
        // The caller gets a working handle along with kAlreadyExists. The existing object keeps
        // its state; the reset mode and initial state passed in are ignored.
        return Add(std::move(existing));
    }
    auto object = std::make_shared<Object>();
    object->isEvent = isEvent;
    object->manualReset = manualReset;
    object->signalled = isEvent && initiallySignalled;
    // Unnamed objects are never entered, so the lookup above finds nothing for an empty name and
    // each such call makes a new object.
    if (!name.empty()) {
        space_.names_[std::u16string(name)] = object;
    }
    *lastError = kSuccess;
    return Add(std::move(object));
}

KernelHandle FakeKernelObjects::CreateNamedMutex(std::u16string_view name, Status* lastError) {
    if (TakeFailure(Call::kCreateNamedMutex, lastError)) {
        return kNoHandle;
    }
    // A new mutex has no owner; the first Poll on it acquires it.
    return CreateNamed(name, false, false, false, lastError);
}

KernelHandle FakeKernelObjects::CreateUnnamedEvent(bool manualReset, bool initiallySignalled,
                                                   Status* lastError) {
    // Checked before anything is made, so an injected failure leaves no object behind.
    if (TakeFailure(Call::kCreateUnnamedEvent, lastError)) {
        return kNoHandle;
    }
    return CreateNamed(u"", true, manualReset, initiallySignalled, lastError);
}

KernelHandle FakeKernelObjects::CreateNamedEvent(std::u16string_view name, bool manualReset,
                                                 bool initiallySignalled, Status* lastError) {
    if (TakeFailure(Call::kCreateNamedEvent, lastError)) {
        return kNoHandle;
    }
    return CreateNamed(name, true, manualReset, initiallySignalled, lastError);
}

KernelHandle FakeKernelObjects::OpenNamedEvent(std::u16string_view name, std::uint32_t,
                                               bool /*inheritHandle: no child processes here*/,
                                               Status* lastError) {
    if (TakeFailure(Call::kOpenNamedEvent, lastError)) {
        return kNoHandle;
    }
    // An empty name is answered like one that nobody has created.
    std::shared_ptr<Object> object = name.empty() ? nullptr : space_.Find(name);
    if (!object) {
        *lastError = kFileNotFound;
        return kNoHandle;
    }
    if (!object->isEvent) {
        *lastError = kInvalidHandle;
        return kNoHandle;
    }
    if (object->accessDenied) {
        *lastError = kAccessDenied;
        return kNoHandle;
    }
    *lastError = kSuccess;
    return Add(std::move(object));
}

bool FakeKernelObjects::SetEvent(KernelHandle event) {
    auto it = handles_.find(event);
    if (it == handles_.end() || !it->second->isEvent) {
        return false;
    }
    // Signals do not add up: two sets before a Poll on an auto-reset event satisfy only one Poll.
    it->second->signalled = true;
    return true;
}

// Tests the object once without blocking but, like a wait, changes its state on success.
std::uint32_t FakeKernelObjects::Poll(KernelHandle object) {
    auto it = handles_.find(object);
    if (it == handles_.end()) {
        return waitresult::kFailed;
    }
    Object& target = *it->second;
    if (target.isEvent) {
        if (!target.signalled) {
            return waitresult::kTimeout;
        }
        // An auto-reset event gives its signal to one Poll; the next one times out until SetEvent
        // is called again.
        if (!target.manualReset) {
            target.signalled = false;
        }
        return waitresult::kObject0;
    }
    // A mutex: free or already ours, the wait acquires it.
    if (target.owner && target.owner != this) {
        return waitresult::kTimeout;
    }
    // Polling a mutex this process already owns succeeds without listing it in owned_ a second
    // time.
    if (!target.owner) {
        target.owner = this;
        owned_.push_back(it->second);
    }
    // The first process to acquire the mutex after its owner ended gets kAbandoned and does own
    // it; clearing the flag makes its next Poll an ordinary success.
    if (target.abandoned) {
        target.abandoned = false;
        return waitresult::kAbandoned;
    }
    return waitresult::kObject0;
}

bool FakeKernelObjects::Close(KernelHandle handle) {
    // A mutex stays owned after its handle is closed: ownership ends with the owner's process.
    return handles_.erase(handle) != 0;
}

}  // namespace platform
