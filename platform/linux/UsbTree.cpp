/*
 * Maps the sysfs USB tree to names in the form the hub driver's records use: root hubs with their
 * controllers, hub names built from sysfs names and parsed back, and the sysfs name of the device
 * on a hub port. The class strings and prefixes below are fixed parts of those names.
 */
#include "platform/linux/UsbTree.h"

#include <algorithm>
#include <cstdio>

#include "platform/linux/Sysfs.h"

namespace platform::linuxhost {
namespace {

constexpr const char* kUsbDevices = "/sys/bus/usb/devices";
constexpr const char* kHubClass = "{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
constexpr const char* kControllerClass = "{3abf6f2d-71c4-462a-8a92-1e6861e6af27}";
constexpr const char* kRootHubPrefix = "USB#ROOT_HUB#";
constexpr const char* kHubPrefix = "USB#HUB#";

}  // namespace

std::vector<RootHub> rootHubs(Kernel& kernel)
{
    std::vector<RootHub> hubs;
    for (const auto& name : kernel.listFolder(kUsbDevices)) {
        const auto place = parseUsbName(name);
        // Only root hub names such as "usb1" parse with no ports; "1-4" and "1-4:1.0" are skipped.
        if (!place || !place->ports.empty())
            continue;
        const std::string path = kernel.canonical(std::string(kUsbDevices) + "/" + name);
        if (path.empty())
            continue;
        // A root hub's canonical folder lies inside its controller's folder, whose name becomes
        // controller.
        hubs.push_back(RootHub{place->bus, name, nameOf(parentOf(path))});
    }
    std::sort(hubs.begin(), hubs.end(), [](const RootHub& a, const RootHub& b) { return a.bus < b.bus; });
    return hubs;
}

std::string controllerInterfacePath(const RootHub& hub)
{
    return "\\\\?\\usbhcd#" + hub.controller + "#" + hub.name + "#" + kControllerClass;
}

std::string controllerInstanceId(const RootHub& hub) { return "USBHCD\\" + hub.controller + "\\" + hub.name; }

std::string controllerDriverKey(std::size_t index)
{
    char key[64];
    // The index is zero-padded to four digits: 3 gives "...\0003".
    std::snprintf(key, sizeof key, "{36fc9e60-c465-11cf-8056-444553540000}\\%04zu", index);
    return key;
}

std::string hubName(const std::string& usbName)
{
    // Any name starting with "usb" takes the root hub prefix: "usb1" gets ROOT_HUB, "1-4" gets
    // HUB.
    const bool root = usbName.rfind("usb", 0) == 0;
    return std::string(root ? kRootHubPrefix : kHubPrefix) + usbName + "#" + kHubClass;
}

std::optional<std::string> usbNameOfHub(const std::string& name)
{
    const std::string suffix = std::string("#") + kHubClass;
    for (const char* prefix : {kRootHubPrefix, kHubPrefix}) {
        const std::string p = prefix;
        // The middle must be non-empty and agree with the prefix: a root hub prefix around "1-4",
        // or a hub prefix around "usb1", gives nothing.
        if (name.size() > p.size() + suffix.size() && name.rfind(p, 0) == 0 &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            std::string usbName = name.substr(p.size(), name.size() - p.size() - suffix.size());
            const auto place = parseUsbName(usbName);
            if (place && (place->ports.empty() == (p == kRootHubPrefix)))
                return usbName;
        }
    }
    return std::nullopt;
}

std::string childOnPort(const std::string& hubUsbName, unsigned port)
{
    const auto place = parseUsbName(hubUsbName);
    if (place && place->ports.empty())
        return std::to_string(place->bus) + "-" + std::to_string(port);
    // A name that does not parse is still extended with "." and the port.
    return hubUsbName + "." + std::to_string(port);
}

std::string usbDevicePath(Kernel& kernel, const std::string& usbName)
{
    return kernel.canonical(std::string(kUsbDevices) + "/" + usbName);
}

}  // namespace platform::linuxhost
