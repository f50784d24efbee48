#pragma once
#include "platform/UsbHubs.h"
#include "platform/linux/HandleTable.h"
#include "platform/linux/Kernel.h"

namespace platform::linuxhost {

// The USB tree of a Linux host through the hub driver's requests, answered from sysfs with
// the records the emulated host writes too (platform/host/HubRecords.h): controllers are the
// root hubs by bus number, a hub's ports are its children in sysfs. Device and configuration
// descriptors come from the `descriptors` attribute; every other descriptor, strings above
// all, is a real control transfer to the device through usbfs. A device that is gone
// answers kDeviceNotConnected.
class LinuxUsbHubs final : public UsbHubs {
public:
    explicit LinuxUsbHubs(Kernel& kernel) : _kernel(kernel) {}

    OsHandle open(const std::string& name, int& osError) override;
    void close(OsHandle handle) override;
    int control(OsHandle handle, std::uint32_t code, std::span<const std::uint8_t> input,
                std::span<std::uint8_t> output, std::uint32_t& bytesReturned) override;

private:
    struct Open {
        bool controller = false;
        std::size_t index = 0;  // a controller's number
        std::string usbName;    // its root hub's, or the hub's, sysfs name
    };
    int hubControl(const std::string& hub, std::uint32_t code, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out, std::uint32_t& bytes);
    int descriptor(const std::string& hub, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                   std::uint32_t& bytes);

    Kernel& _kernel;
    HandleTable<Open> _open{0x2000};
};

}  // namespace platform::linuxhost
