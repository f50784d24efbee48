/*
 * Lists the device interfaces of one class, each with path, instance id and parent id. Disks and
 * CD-ROMs come from a fresh storage-unit table, HID collections from hidraw and host controllers
 * from the root hubs.
 */
#include "platform/linux/LinuxInterfaces.h"

#include "platform/linux/HidCollections.h"
#include "platform/linux/InterfacePaths.h"
#include "platform/linux/UsbTree.h"

namespace platform::linuxhost {

bool LinuxInterfaces::list(InterfaceClass cls, std::vector<DeviceInterface>& out)
{
    // The list is cleared first, so a class with no devices yields an empty vector and the call
    // still returns true.
    out.clear();
    switch (cls) {
    case InterfaceClass::Disk:
    case InterfaceClass::CdRom: {
        const bool cdrom = cls == InterfaceClass::CdRom;
        const auto table = _units.fresh();
        for (const auto& unit : table->usb)
            if (unit.cdrom == cdrom)
                out.push_back({storageInterfacePath(unit), storageInstanceId(unit), usbParentId(unit.usb)});
        break;
    }
    case InterfaceClass::Hid:
        for (const auto& c : hidCollections(_kernel))
            out.push_back({c.path, hidInstanceId(c.usb, c.interfaceNumber), usbParentId(c.usb)});
        break;
    case InterfaceClass::UsbHostController:
        for (const auto& hub : rootHubs(_kernel))
            out.push_back({controllerInterfacePath(hub), controllerInstanceId(hub), ""});
        break;
    }
    return true;
}

}  // namespace platform::linuxhost
