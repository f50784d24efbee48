#pragma once
#include <cstdint>

#include "sdk/commands/TokenTable.h"
#include "sdk/device/UDV_CDevice.h"

// Listing in HID mode: devices found on the USB tree, switched into HID mode and matched to
// their drive letters. Fills the records (32 of them) with serial number, HID path, report
// mode and drive letters, and aims the device object at the last device listed; returns
// how many were listed (0 when none or on failure).
std::uint32_t ListDevicesHid(TokenRecord* records, UDV_CDevice& device, const std::uint32_t* vendorIds,
                             const std::uint32_t* productIds, std::uint32_t n);

// Whether every device switched into HID mode is fully back: HID path known, a drive letter
// visible among LUNs 0..3, INFO page answered. Refreshes the records and the device
// object's target on the way and reports the number of devices (0 unless true). False too
// when the process is an administrator or no device is found.
bool isFinished_HIDmode(TokenRecord* records, UDV_CDevice& device, std::uint32_t& count);

// The listing the SDK's mode calls for: the drive-letter walk for an administrator,
// the HID-mode listing otherwise.
std::uint32_t ListDevices(TokenRecord* records, UDV_CDevice& device, const std::uint32_t* vendorIds,
                          const std::uint32_t* productIds, std::uint32_t n);
