#include "contract/device_io_contract.h"
#include "platform/win32/device_io_win32.h"

INSTANTIATE_TEST_SUITE_P(Win32, DeviceIoContract,
                         ::testing::Values(DeviceIoBackend{
                             "Win32", [] { return std::make_unique<platform::Win32DeviceIo>(); }}),
                         DeviceIoBackendName);
