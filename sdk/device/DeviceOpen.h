#pragma once
#include <cstdint>

#include "sdk/device/UDV_CDevice.h"

// Prepares the device object of an operation for the drive letter: finds the device's token
// record, holds the device (TakeRecord), aims the object at the letter (or at its HID path
// in HID mode) and, with check, reads its INFO and identity pages and checks that the
// device is supported. Pages go to the caller's places when given (528 bytes each).
// Returns 0, 19 (HID mode without a HID path), 21 (a page unreadable), 34 (unknown letter,
// unsupported device) or 50 (another operation kept the device).
int OpenDevice(char driveLetter, UDV_CDevice& device, std::uint8_t* infoPage, std::uint8_t* identityPage,
               bool check, std::uint8_t* deviceFlag, TokenRecord** record);

// Gives the device object the device's token record, takes the device's lock (waiting for
// an operation on the same device in another thread or process to end) and aims it: at the
// letter, or at the record's HID path in HID mode. 0; 19 in HID mode when the record has no
// HID path; 50 when the device stayed in use.
int TakeRecord(UDV_CDevice& device, const TokenRecord& record, char driveLetter);

// Supported devices: device codes FF01, FFD1, FF02, FF07 with type codes 7, 8, 21, 255, 3, 28, 30.
bool CheckSupported(const std::uint8_t* identityPage, const std::uint8_t* infoPage);

// The device flag of a device: controller code 0x2230, or identity byte 397 equal to 0x0B.
bool DeviceFlagOf(const std::uint8_t* identityPage);

// Identity page values.
std::uint16_t ControllerCodeOf(const std::uint8_t* identityPage);
std::uint16_t DeviceCodeOf(const std::uint8_t* identityPage);

// Whether the process counts as an administrator: a version-6 workstation always does,
// otherwise membership of the administrators group decides (true when it cannot be tested).
// Stores the answer in the device object and aims a non-administrator's object at HID.
// VersionUnreadable when the system version could not be read (the device object is then
// left as it was).
enum class RightsProbe { Read, VersionUnreadable };
RightsProbe IsAdministrator(UDV_CDevice& device);
