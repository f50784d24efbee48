/*
 * Watches udev for USB device events and tells whether each one received is a removal.
 * udevUsbRemovals builds the context and monitor and hands both to UdevSource, which owns and
 * releases them. A caller polls fd() and calls takeIsRemoval once per readable event.
 */
#include <libudev.h>

#include <cstring>

#include "platform/linux/RemovalEvents.h"

namespace platform::linuxhost {
namespace {

class UdevSource final : public DeviceEventSource {
public:
    UdevSource(udev* context, udev_monitor* monitor) : _udev(context), _monitor(monitor) {}
    ~UdevSource() override
    {
        // The monitor is released before the context it was made from.
        udev_monitor_unref(_monitor);
        udev_unref(_udev);
    }
    int fd() override { return udev_monitor_get_fd(_monitor); }
    bool takeIsRemoval() override
    {
        udev_device* device = udev_monitor_receive_device(_monitor);
        if (!device)
            return false;
        const char* action = udev_device_get_action(device);
        const bool removal = action && std::strcmp(action, "remove") == 0;
        udev_device_unref(device);
        return removal;
    }

private:
    udev* _udev;
    udev_monitor* _monitor;
};

}  // namespace

std::unique_ptr<DeviceEventSource> udevUsbRemovals()
{
    udev* context = udev_new();
    if (!context)
        return nullptr;
    // The "udev" source delivers events after udev has processed them; the filter keeps whole
    // devices, not their interfaces.
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    return std::make_unique<UdevSource>(context, monitor);
}

}  // namespace platform::linuxhost
