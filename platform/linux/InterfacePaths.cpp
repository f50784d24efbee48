/*
 * Builds device interface paths and instance ids from USB and storage details by joining fields
 * with fixed separators, after field replaces separators, blanks and non-ASCII bytes. Paths are
 * lower-cased whole; the ids upper-case their identity parts.
 */
#include "platform/linux/InterfacePaths.h"

#include <cctype>
#include <cstdio>

namespace platform::linuxhost {
namespace {

constexpr const char* kDiskClass = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr const char* kCdromClass = "{53f56308-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr const char* kHidClass = "{4d1e55b2-f16f-11cf-88cb-001111000030}";

// A text made safe for one field of a path or id: separators and blanks become '_'.
std::string field(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Every byte outside printable ASCII becomes '_', so each byte of a multi-byte UTF-8
        // character is replaced on its own.
        out += (c == '#' || c == '&' || c == '\\' || u <= 0x20 || u >= 0x7F) ? '_' : c;
    }
    return out;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string storageIdentity(const StorageUnit& unit)
{
    return std::string(unit.cdrom ? "cdrom" : "disk") + "&ven_" + field(unit.vendor) + "&prod_" + field(unit.model) +
           "&rev_" + field(unit.revision);
}

std::string ids(const char* format, const UsbDeviceInfo& usb)
{
    char text[32];
    // The ids are masked to 16 bits, so %04X prints at most four digits each.
    std::snprintf(text, sizeof text, format, usb.vendorId & 0xFFFFu, usb.productId & 0xFFFFu);
    return text;
}

std::string hidInstance(const UsbDeviceInfo& usb, unsigned interfaceNumber)
{
    char text[16];
    std::snprintf(text, sizeof text, "&0&%04x", interfaceNumber & 0xFFFFu);
    return "7&" + instanceSerial(usb) + text;
}

}  // namespace

std::string instanceSerial(const UsbDeviceInfo& usb)
{
    return field(usb.serial.empty() ? usb.name : usb.serial);
}

std::string storageInterfacePath(const StorageUnit& unit)
{
    return lower("\\\\?\\usbstor#" + storageIdentity(unit) + "#" + instanceSerial(unit.usb) + "&" +
                 std::to_string(unit.lun) + "#" + (unit.cdrom ? kCdromClass : kDiskClass));
}

std::string storageInstanceId(const StorageUnit& unit)
{
    // Only the identity is upper-cased; the serial keeps its own case here, unlike in the
    // lower-cased path.
    return "USBSTOR\\" + upper(storageIdentity(unit)) + "\\" + instanceSerial(unit.usb) + "&" +
           std::to_string(unit.lun);
}

std::string usbParentId(const UsbDeviceInfo& usb)
{
    return ids("USB\\VID_%04X&PID_%04X\\", usb) + instanceSerial(usb);
}

std::string hidInterfacePath(const UsbDeviceInfo& usb, unsigned interfaceNumber)
{
    return lower(ids("\\\\?\\hid#vid_%04x&pid_%04x#", usb) + hidInstance(usb, interfaceNumber) + "#" + kHidClass);
}

std::string hidInstanceId(const UsbDeviceInfo& usb, unsigned interfaceNumber)
{
    // Both the path and the id use hidInstance, so they carry the same serial and interface number
    // and differ only in case.
    return ids("HID\\VID_%04X&PID_%04X\\", usb) + upper(hidInstance(usb, interfaceNumber));
}

}  // namespace platform::linuxhost
