#pragma once
// Owns one handle that a port gave out and gives it back through the same port: an open registry
// key, a kernel object, a module load, an open device, a request record, a notification
// registration, a volume enumeration. A traits struct per kind of handle names the port, the
// handle type, the value that means none, which values count as held, and how the port closes one.
#include <utility>

namespace platform {

// The usual traits: `kNone` is the only value that holds nothing. Derive and add
//   static void Close(Port& port, Handle handle);
template <typename PortType, typename HandleType, HandleType none>
struct PortHandleTraits {
    using Port = PortType;
    using Handle = HandleType;
    static constexpr Handle kNone = none;
    static constexpr bool IsHeld(Handle handle) { return handle != none; }
};

template <typename Traits>
class PortHandle {
public:
    using Port = typename Traits::Port;
    using Handle = typename Traits::Handle;

    PortHandle() = default;
    PortHandle(Port& port, Handle handle) : port_(&port), handle_(handle) {}
    PortHandle(PortHandle&& other) noexcept
        : port_(other.port_), handle_(std::exchange(other.handle_, Traits::kNone)) {}
    PortHandle& operator=(PortHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            port_ = other.port_;
            handle_ = std::exchange(other.handle_, Traits::kNone);
        }
        return *this;
    }
    PortHandle(const PortHandle&) = delete;
    PortHandle& operator=(const PortHandle&) = delete;
    ~PortHandle() { Reset(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return Traits::IsHeld(handle_); }
    // Closes a held handle through its port; afterwards the owner holds none. The owner lets go
    // first, so that a close that reaches back into the owner finds nothing left to close.
    void Reset() {
        const Handle handle = std::exchange(handle_, Traits::kNone);
        if (Traits::IsHeld(handle) && port_ != nullptr) {
            Traits::Close(*port_, handle);
        }
    }

private:
    Port* port_ = nullptr;
    Handle handle_ = Traits::kNone;
};

}  // namespace platform
