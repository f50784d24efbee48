#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"

// The USB tree as sysfs shows it, named the way the hub driver records name it.
namespace platform::linuxhost {

// A root hub, one per host controller.
struct RootHub {
    unsigned bus = 0;
    std::string name;        // "usb1"
    std::string controller;  // the controller's sysfs folder name ("0000:00:14.0")
};
// The present root hubs by bus number; controller n ("\\.\HCD<n>") is the n-th of them.
std::vector<RootHub> rootHubs(Kernel& kernel);

// The controller's interface path and instance id in the host-controller interface class.
std::string controllerInterfacePath(const RootHub& hub);
std::string controllerInstanceId(const RootHub& hub);
// Its driver key name.
std::string controllerDriverKey(std::size_t index);

// A hub's name as the hub driver hands it out (open it as "\\.\" + name), built from its
// sysfs name ("usb1", "1-4"), and back. Nothing for a name of another shape.
std::string hubName(const std::string& usbName);
std::optional<std::string> usbNameOfHub(const std::string& name);

// The sysfs name of the device on port `port` of a hub: "1-3" below root hub "usb1",
// "1-3.2" below hub "1-3".
std::string childOnPort(const std::string& hubUsbName, unsigned port);

// The sysfs folder of a USB device by its name; empty when it is not present.
std::string usbDevicePath(Kernel& kernel, const std::string& usbName);

}  // namespace platform::linuxhost
