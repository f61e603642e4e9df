#include "contract/device_io_contract.h"
#include "platform/fake/device_io_fake.h"

INSTANTIATE_TEST_SUITE_P(Fake, DeviceIoContract,
                         ::testing::Values(DeviceIoBackend{
                             "Fake", [] { return std::make_unique<platform::FakeDeviceIo>(); }}),
                         DeviceIoBackendName);
