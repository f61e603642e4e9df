/*
 * Runs the device I/O contract against the real Win32 calls. The rig hands out the server end of a
 * named pipe with a listen request, and Complete() finishes that request by opening the pipe's
 * path as a client.
 */
#include "contract/device_io_contract.h"
#include "platform/win32/device_io_win32.h"
#include "support/named_pipe.h"

namespace {

// A named pipe server as the device: its listen request stays under way until a client
// connects.
struct Win32DeviceIoRig final : DeviceIoRig {
    Win32DeviceIoRig() : pipe(MakeNamedPipe(u"flinkwerk-contract")) { EXPECT_TRUE(pipe.server); }
    ~Win32DeviceIoRig() override {
        // client stays kNoDevice until Complete() has opened it, so a test that never completes
        // the request has nothing to close here.
        if (client != platform::kNoDevice) {
            io.CloseDevice(client);
        }
    }

    platform::IDeviceIo& Io() override { return io; }
    platform::DeviceHandle Device() override {
        return reinterpret_cast<platform::DeviceHandle>(pipe.server.Get());
    }
    std::uint32_t Code() override { return kPipeListenRequest; }
    // Listening carries no data, so there is no output buffer and the request completes with zero
    // bytes.
    void* Out() override { return nullptr; }
    std::uint32_t OutSize() override { return 0; }
    std::uint32_t CompletedBytes() override { return 0; }
    void NeverComplete(bool) override {}  // nobody connects until Complete()
    void Complete() override { EXPECT_EQ(io.OpenDevice(pipe.path, &client), platform::kSuccess); }

    platform::Win32DeviceIo io;
    NamedPipe pipe;
    platform::DeviceHandle client = platform::kNoDevice;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Win32, DeviceIoContract,
                         ::testing::Values(DeviceIoBackend{
                             "Win32", [] { return std::make_unique<Win32DeviceIoRig>(); }}),
                         DeviceIoBackendName);
