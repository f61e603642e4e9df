/*
 * Closes the held handle once, however often CloseHandle runs.
 */
#include "combib/mcl/MclKernel.h"

CMclKernel::~CMclKernel() {
    CloseHandle();
}

void CMclKernel::CloseHandle() {
    if (platform::IsValidKernelHandle(handle)) {
        kernel.Close(handle);
    }
    handle = platform::kNoHandle;
}
