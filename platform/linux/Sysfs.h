#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"

// Reading sysfs: attributes, the USB device above a node, and the USB descriptors blob.
namespace platform::linuxhost {

// The folder above a path, and the path's last name ("/a/b" → "/a", "b").
std::string parentOf(const std::string& path);
std::string nameOf(const std::string& path);

// An attribute's text without surrounding blanks and line ends; nothing when it cannot be read.
std::optional<std::string> attribute(Kernel& kernel, const std::string& path);
// An attribute read as a hexadecimal ("3c7a") or decimal ("12") number.
std::optional<unsigned> hexAttribute(Kernel& kernel, const std::string& path);
std::optional<unsigned> decimalAttribute(Kernel& kernel, const std::string& path);
// A "major:minor" text (the `dev` attribute).
std::optional<DeviceNode> parseDeviceNumber(const std::string& text, bool block);

// The USB device a sysfs folder lies below: the nearest folder at or above the canonical
// path that has idVendor and busnum. Empty when there is none.
std::string usbDeviceAbove(Kernel& kernel, const std::string& canonicalPath);
// Whether a canonical path lies below a USB interface of the class (08 mass storage, 03 HID):
// the nearest folder above it with bInterfaceClass.
bool belowUsbInterface(Kernel& kernel, const std::string& canonicalPath, unsigned interfaceClass);

// The LUN of a SCSI device folder named "H:C:T:L"; nothing for another name.
std::optional<unsigned> lunOfScsiFolder(const std::string& name);

// A USB device's place on the tree from its sysfs name: "1-4.2" is bus 1, ports {4, 2}; a
// root hub "usb2" is bus 2 with no ports. Nothing for another name (an interface "1-4:1.0").
struct UsbPlace {
    unsigned bus = 0;
    std::vector<unsigned> ports;
    bool operator<(const UsbPlace& other) const
    {
        return bus != other.bus ? bus < other.bus : ports < other.ports;
    }
};
std::optional<UsbPlace> parseUsbName(const std::string& name);

// The `descriptors` attribute of a USB device split up: the device descriptor, the
// configuration descriptor (with its interfaces and endpoints) whose value is
// `configurationValue` (the first one when none matches), and the endpoint descriptors of
// that configuration's interfaces in their first alternate setting.
struct UsbDescriptors {
    std::array<std::uint8_t, 18> device{};
    std::vector<std::uint8_t> configuration;
    std::vector<std::array<std::uint8_t, 7>> endpoints;
};
std::optional<UsbDescriptors> splitDescriptors(const std::string& blob, unsigned configurationValue);

}  // namespace platform::linuxhost
