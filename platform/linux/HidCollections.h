#pragma once
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"
#include "platform/linux/StorageUnits.h"

namespace platform::linuxhost {

// A hidraw node whose HID device sits on a USB interface.
struct HidCollection {
    std::string node;        // "/dev/hidraw0"
    std::string hidFolder;   // canonical sysfs folder of the HID device (holds report_descriptor)
    UsbDeviceInfo usb;
    unsigned interfaceNumber = 0;
    std::string path;        // its device interface path
};

// The present collections, in the order of their USB devices on the tree, then interface.
std::vector<HidCollection> hidCollections(Kernel& kernel);

}  // namespace platform::linuxhost
