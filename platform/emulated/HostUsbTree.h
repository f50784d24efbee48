#pragma once
#include <map>
#include <mutex>
#include <string>

#include "platform/Clock.h"
#include "platform/UsbHubs.h"
#include "platform/emulated/HostView.h"

namespace platform::emulated {

// The USB tree of the emulated host (see UsbTopology.h) through the hub driver's requests:
// host controllers give their driver key and root hub names, hubs their node information,
// per-port connection information and connection names, and descriptor requests reach the
// stand-in drives' USB side, which may switch them into HID mode.
class HostUsbTree final : public UsbHubs {
public:
    HostUsbTree(HostView& view, Clock& clock) : _view(view), _clock(clock) {}

    OsHandle open(const std::string& name, int& osError) override;
    void close(OsHandle handle) override;
    int control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                std::span<std::uint8_t> output, std::uint32_t& bytesReturned) override;

private:
    struct Open {
        bool controller = false;
        std::string name;  // the controller's index text, or the hub's name
    };
    int controllerControl(const std::string& controller, std::uint32_t code, std::span<std::uint8_t> out,
                          std::uint32_t& bytes);
    int hubControl(const std::string& hub, std::uint32_t code, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out, std::uint32_t& bytes);
    int descriptor(const std::string& hub, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                   std::uint32_t& bytes);

    HostView& _view;
    Clock& _clock;
    std::mutex _mutex;
    std::map<OsHandle, Open> _open;
    OsHandle _next = 0x2000;
};

}  // namespace platform::emulated
