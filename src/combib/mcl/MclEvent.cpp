#include "combib/mcl/MclEvent.h"

#include "combib/mcl/MclError.h"

using namespace platform;

CMclEvent::CMclEvent(IKernelObjects& kernelObjects) : CMclKernel(kernelObjects) {
    Status lastError = kSuccess;
    handle = kernel.CreateUnnamedEvent(false, false, &lastError);
    if (!IsValidKernelHandle(handle)) {
        RaiseMclError(lastError, mcl::kLineUnnamedEvent);
    }
    status = kSuccess;
}

void CMclEvent::OpenOrCreateStopEvent() {
    // Releases the event held so far; overwriting `handle` would leak it.
    CloseHandle();
    Status lastError = kSuccess;
    handle = kernel.OpenNamedEvent(mcl::kStopEventName, eventaccess::kAllAccess, false, &lastError);
    if (IsValidKernelHandle(handle)) {
        status = kSuccess;
        return;
    }
    handle = kernel.CreateNamedEvent(mcl::kStopEventName, false, false, &lastError);
    // Another process may create the event between the failed open and this call; the status then
    // says so although the handle is valid.
    status = lastError;
    if (!IsValidKernelHandle(handle)) {
        RaiseMclError(status, mcl::kLineStopEvent);
    }
}

mcl::StopRequest CMclEvent::SignalRunningAgent() {
    Status lastError = kSuccess;
    KernelObject event(kernel, kernel.OpenNamedEvent(mcl::kStopEventName, eventaccess::kModifyState,
                                                     false, &lastError));
    if (!event) {
        return lastError == kFileNotFound ? mcl::StopRequest::kNoAgent : mcl::StopRequest::kFailed;
    }
    return kernel.SetEvent(event.Get()) ? mcl::StopRequest::kSignalled : mcl::StopRequest::kFailed;
}

bool CMclEvent::Set() {
    return kernel.SetEvent(handle);
}

std::uint32_t CMclEvent::Poll() {
    return kernel.Poll(handle);
}
