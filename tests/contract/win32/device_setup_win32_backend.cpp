/*
 * Runs the DeviceSetupContract tests against the real Win32 adapter, with a new instance from each
 * call of the factory.
 */
#include "contract/device_setup_contract.h"
#include "platform/win32/device_setup_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, DeviceSetupContract,
                         ::testing::Values(DeviceSetupBackend{
                             "Win32",
                             [] { return std::make_unique<platform::Win32DeviceSetup>(); }}),
                         DeviceSetupBackendName);
