#pragma once
// A named pipe server that stands in for a device on the system (Windows only): its listen
// request (FSCTL_PIPE_LISTEN) stays under way until a client connects, as a device request
// stays under way until the driver completes it, and never completes without one.
#include <cstdint>
#include <string>

#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32.h"

inline constexpr std::uint32_t kPipeListenRequest = 0x00110008;  // FSCTL_PIPE_LISTEN

struct NamedPipe {
    std::u16string path;
    platform::win32::ScopedKernelHandle server;
};

// A pipe of one instance, overlapped; the name is unique to `name` and the process.
inline NamedPipe MakeNamedPipe(const char16_t* name) {
    NamedPipe pipe;
    pipe.path = u"\\\\.\\pipe\\" + std::u16string(name) + u"-" +
                std::u16string(1, static_cast<char16_t>(u'a' + ::GetCurrentProcessId() % 26));
    pipe.server.Reset(::CreateNamedPipeW(platform::win32::W(pipe.path),
                                         PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr));
    return pipe;
}
