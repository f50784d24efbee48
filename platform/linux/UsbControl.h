#pragma once
#include <linux/usbdevice_fs.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/linux/Kernel.h"

// GET_DESCRIPTOR control transfers through usbfs. A string descriptor is always asked of the
// device itself, never taken from sysfs: reading some strings in a row is a command to it.
namespace platform::linuxhost {

inline constexpr std::uint8_t kDeviceToHost = 0x80;
inline constexpr std::uint8_t kGetDescriptor = 6;
inline constexpr std::uint8_t kStringDescriptor = 3;
inline constexpr std::uint16_t kEnglishUs = 0x0409;
inline constexpr std::uint32_t kControlTimeoutMs = 1000;

// The transfer for descriptor `wValue` (type in the high byte, index in the low) into the
// buffer: a standard device-to-host request, language 0x0409 for a string other than the
// language list, else index 0, as long as the buffer (at most 0xFFFF), one second to answer.
usbdevfs_ctrltransfer descriptorTransfer(std::uint16_t wValue, std::span<std::uint8_t> buffer);

// The usbfs node of a device: "/dev/bus/usb/<bus, 3 digits>/<devnum, 3 digits>".
std::string usbfsNode(unsigned bus, unsigned devnum);

// Reads a descriptor from the USB device at a sysfs folder through its usbfs node. The bytes
// read, or -1 with osError set (kDeviceNotConnected when the device is gone).
long readDescriptor(Kernel& kernel, const std::string& usbPath, std::uint16_t wValue, std::span<std::uint8_t> buffer,
                    int& osError);

}  // namespace platform::linuxhost
