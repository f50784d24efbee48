/*
 * Issues GET_DESCRIPTOR requests to a USB device through usbfs: readDescriptor reads busnum and
 * devnum from the device's sysfs folder, opens the node usbfsNode names, and sends the request
 * built by descriptorTransfer as one USBDEVFS_CONTROL ioctl.
 */
#include "platform/linux/UsbControl.h"

#include <fcntl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/OsError.h"
#include "platform/linux/DeviceErrors.h"
#include "platform/linux/Sysfs.h"

namespace platform::linuxhost {

usbdevfs_ctrltransfer descriptorTransfer(std::uint16_t wValue, std::span<std::uint8_t> buffer)
{
    usbdevfs_ctrltransfer t{};
    t.bRequestType = kDeviceToHost;
    t.bRequest = kGetDescriptor;
    t.wValue = wValue;
    const bool string = (wValue >> 8) == kStringDescriptor;
    // E.g. 0x0302 (string 2) asks in 0x0409, while 0x0300, the language list, and 0x0100, the
    // device descriptor, use 0.
    t.wIndex = string && (wValue & 0xFF) != 0 ? kEnglishUs : 0;
    t.wLength = static_cast<std::uint16_t>(std::min<std::size_t>(buffer.size(), 0xFFFF));
    t.timeout = kControlTimeoutMs;
    t.data = buffer.data();
    return t;
}

std::string usbfsNode(unsigned bus, unsigned devnum)
{
    char path[40];
    // Three-digit padding: bus 1, device 5 gives "/dev/bus/usb/001/005".
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", bus, devnum);
    return path;
}

long readDescriptor(Kernel& kernel, const std::string& usbPath, std::uint16_t wValue, std::span<std::uint8_t> buffer,
                    int& osError)
{
    const auto bus = decimalAttribute(kernel, usbPath + "/busnum");
    const auto devnum = decimalAttribute(kernel, usbPath + "/devnum");
    if (!bus || !devnum) {
        osError = oserr::kDeviceNotConnected;
        return -1;
    }
    const std::string node = usbfsNode(*bus, *devnum);
    int err = 0;
    int fd = kernel.open(node, O_RDWR, err);
    // Read-only access is tried when read-write is refused; ENOENT means the node went away with
    // the device.
    if (fd < 0 && (err == EACCES || err == EPERM))
        fd = kernel.open(node, O_RDONLY, err);
    if (fd < 0) {
        osError = err == ENOENT ? oserr::kDeviceNotConnected : deviceError(err);
        return -1;
    }
    usbdevfs_ctrltransfer transfer = descriptorTransfer(wValue, buffer);
    const int moved = kernel.ioctl(fd, USBDEVFS_CONTROL, &transfer, err);
    // Closed before the result is checked, so no path leaves it open.
    kernel.close(fd);
    if (moved < 0) {
        osError = deviceError(err);
        return -1;
    }
    osError = 0;
    return moved;
}

}  // namespace platform::linuxhost
