#pragma once
#include <string>

#include "platform/linux/StorageUnits.h"

// The device interface paths and instance ids the Linux host hands out, in the shapes the
// SDK parses: a storage path's third '#' field is "<serial>&<LUN>", a parent id carries
// "VID_xxxx" and "PID_xxxx", a HID path's last '\' field names the device's exchange mutex.
namespace platform::linuxhost {

// The serial as it goes into paths and ids: the USB serial with '#', '&', '\' and blanks
// made '_', or the device's sysfs name when it has no serial.
std::string instanceSerial(const UsbDeviceInfo& usb);

// "\\?\usbstor#disk&ven_<vendor>&prod_<model>&rev_<rev>#<serial>&<lun>#{disk class}", all
// lower case with blanks as '_' ("cdrom" and the CD-ROM class for a CD-ROM LUN).
std::string storageInterfacePath(const StorageUnit& unit);
// "USBSTOR\DISK&VEN_<vendor>&PROD_<model>&REV_<rev>\<serial>&<lun>".
std::string storageInstanceId(const StorageUnit& unit);
// "USB\VID_%04X&PID_%04X\<serial>".
std::string usbParentId(const UsbDeviceInfo& usb);

// "\\?\hid#vid_%04x&pid_%04x#7&<serial>&0&%04x#{hid class}" for the device's HID interface
// with that interface number, and its instance id "HID\VID_..&PID_..\7&<serial>&0&%04x".
std::string hidInterfacePath(const UsbDeviceInfo& usb, unsigned interfaceNumber);
std::string hidInstanceId(const UsbDeviceInfo& usb, unsigned interfaceNumber);

}  // namespace platform::linuxhost
