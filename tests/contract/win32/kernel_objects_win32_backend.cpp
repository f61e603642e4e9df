/*
 * Runs the contract against real kernel objects; the second function sets the thread's last error
 * to ERROR_ALREADY_EXISTS, so a stale value can be in place beforehand.
 */
#include "contract/kernel_objects_contract.h"
#include "platform/win32/kernel_objects_win32.h"
#include "platform/win32/win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, KernelObjectsContract,
                         ::testing::Values(KernelObjectsBackend{
                             "Win32",
                             [] { return std::make_unique<platform::Win32KernelObjects>(); },
                             [] { ::SetLastError(ERROR_ALREADY_EXISTS); }}),
                         KernelObjectsBackendName);
