#pragma once
#include "platform/DeviceInterfaces.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/StorageUnits.h"

namespace platform::linuxhost {

// Device interfaces of a Linux host: a disk or CD-ROM interface per USB LUN, a HID interface
// per hidraw node on a USB interface, a host-controller interface per root hub.
class LinuxInterfaces final : public DeviceInterfaces {
public:
    LinuxInterfaces(Kernel& kernel, StorageUnits& units) : _kernel(kernel), _units(units) {}
    bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) override;

private:
    Kernel& _kernel;
    StorageUnits& _units;
};

}  // namespace platform::linuxhost
