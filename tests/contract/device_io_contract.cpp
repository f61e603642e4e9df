#include "contract/device_io_contract.h"

using namespace platform;

TEST_P(DeviceIoContract, AnAbsentDevicePathIsNotFound) {
    for (std::u16string_view path :
         {u"\\\\?\\usb#vid_7c4e&pid_00c8#6&1a2b3c4d&0&2#{70e6da79-30f8-4927-a422-29d2b9d98837}",
          u"\\\\?\\USB#VID_7C4E&PID_00C8#6&1A2B3C4D&0&2#{70E6DA79-30F8-4927-A422-29D2B9D98837}"}) {
        DeviceHandle device = 0x1234;
        EXPECT_EQ(io->OpenDevice(path, &device), kFileNotFound);
        EXPECT_EQ(device, kNoDevice);
    }
}

TEST_P(DeviceIoContract, AnEmptyPathIsNotAPath) {
    DeviceHandle device = 0x1234;
    EXPECT_EQ(io->OpenDevice(u"", &device), kPathNotFound);
    EXPECT_EQ(device, kNoDevice);
}

TEST_P(DeviceIoContract, RequestRecordsAreCreatedAndClosed) {
    IoRequestHandle first = kNoIoRequest;
    IoRequestHandle second = kNoIoRequest;
    ASSERT_EQ(io->CreateIoRequest(&first), kSuccess);
    ASSERT_EQ(io->CreateIoRequest(&second), kSuccess);
    EXPECT_NE(first, kNoIoRequest);
    EXPECT_NE(second, kNoIoRequest);
    EXPECT_NE(first, second);
    io->CloseIoRequest(first);
    io->CloseIoRequest(second);
}
