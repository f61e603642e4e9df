/*
 * Registers the device setup contract to run against FakeDeviceSetup, with a factory that builds a
 * new one per call.
 */
#include "contract/device_setup_contract.h"
#include "platform/fake/device_setup_fake.h"

INSTANTIATE_TEST_SUITE_P(Fake, DeviceSetupContract,
                         ::testing::Values(DeviceSetupBackend{
                             "Fake", [] { return std::make_unique<platform::FakeDeviceSetup>(); }}),
                         DeviceSetupBackendName);
