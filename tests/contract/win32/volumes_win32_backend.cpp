/*
 * Runs the VolumesContract tests against the real Win32 adapter and the machine's own volumes.
 */
#include "contract/volumes_contract.h"
#include "platform/win32/volumes_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, VolumesContract,
                         ::testing::Values(VolumesBackend{
                             "Win32", [] { return std::make_unique<platform::Win32Volumes>(); }}),
                         VolumesBackendName);
