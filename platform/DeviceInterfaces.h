#pragma once
#include <string>
#include <vector>

namespace platform {

// Device interface classes the system enumerates.
enum class InterfaceClass { Disk, CdRom, Hid, UsbHostController };

struct DeviceInterface {
    std::string path;              // device interface path
    std::string instanceId;        // the interface's device instance id
    std::string parentInstanceId;  // the parent device's instance id ("USB\VID_xxxx&PID_xxxx\...");
                                   // empty when the parent cannot be had
};

// Present device interfaces of a class, in a stable order.
class DeviceInterfaces {
public:
    virtual ~DeviceInterfaces() = default;
    // The present interfaces of the class; an empty list when there are none. false when the
    // list itself cannot be had.
    virtual bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) = 0;
};

}  // namespace platform
