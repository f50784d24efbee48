/*
 * Lists the hidraw nodes and keeps those whose HID device sits on a USB HID-class interface. Each
 * kept node gets its USB device's details, its interface number and a device interface path. The
 * result is ordered by the USB device's place, then by interface number.
 */
#include "platform/linux/HidCollections.h"

#include <algorithm>

#include "platform/linux/InterfacePaths.h"
#include "platform/linux/Sysfs.h"

namespace platform::linuxhost {
namespace {

constexpr const char* kHidrawClass = "/sys/class/hidraw";
constexpr unsigned kHidClass = 0x03;

}  // namespace

std::vector<HidCollection> hidCollections(Kernel& kernel)
{
    std::vector<HidCollection> out;
    for (const auto& name : kernel.listFolder(kHidrawClass)) {
        // <USB interface>/<bus>:<VID>:<PID>.<instance>/hidraw/hidraw<N>
        const std::string path = kernel.canonical(std::string(kHidrawClass) + "/" + name);
        if (path.empty())
            continue;
        // Two levels above the canonical hidraw<N> path is the HID device folder, and one more
        // level up is the USB interface; an unreadable class also fails the test below and is
        // skipped.
        const std::string hidFolder = parentOf(parentOf(path));
        const std::string interfaceFolder = parentOf(hidFolder);
        if (hexAttribute(kernel, interfaceFolder + "/bInterfaceClass") != kHidClass)
            continue;
        const std::string usbPath = usbDeviceAbove(kernel, interfaceFolder);
        if (usbPath.empty())
            continue;
        HidCollection c;
        c.node = "/dev/" + name;
        c.hidFolder = hidFolder;
        c.usb = readUsbDevice(kernel, usbPath);
        // An unreadable interface number falls back to 0.
        c.interfaceNumber = hexAttribute(kernel, interfaceFolder + "/bInterfaceNumber").value_or(0);
        c.path = hidInterfacePath(c.usb, c.interfaceNumber);
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const HidCollection& a, const HidCollection& b) {
        // Places are compared with < alone, so places where neither is below the other fall
        // through to the interface number; stable_sort keeps listFolder's sorted order for full
        // ties.
        if (a.usb.place < b.usb.place || b.usb.place < a.usb.place)
            return a.usb.place < b.usb.place;
        return a.interfaceNumber < b.interfaceNumber;
    });
    return out;
}

}  // namespace platform::linuxhost
