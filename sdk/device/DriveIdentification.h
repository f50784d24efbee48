#pragma once
#include <cstdint>

#include "platform/Drives.h"
#include "sdk/commands/TokenTable.h"

// Finding the devices among the system's drive letters.

// Whether the drive's inquiry data carries one of the controller's signatures (and, when a
// filter is given, its product field starts with it): Accepted, NotOurs, or Unanswered when
// the inquiry failed. A drive reporting the FFAP signature is switched on the way.
enum class DriveCheck { Accepted, NotOurs, Unanswered };
DriveCheck IdentifyDrive(char driveLetter, const char* productFilter, std::uint32_t filterLength);

// With n pairs, the drive's identity page must carry one of the (vendor id, product id) pairs.
bool AcceptDrive(char driveLetter, const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n);

// Walks the drive letters C..Z and groups the accepted drives into devices by serial number,
// each drive under the LUN it reports. Fills records (32 of them) and returns how many.
std::uint32_t ListDisks(TokenRecord* records, const std::uint32_t* vendorIds, const std::uint32_t* productIds,
                        std::uint32_t n);

// The drive at `position` among the visible drives (LUNs 0..3) of the device of the letter:
// Done whether found or not (sibling 0 when no drive has that position), NoDevices, or
// NotADeviceLetter when the letter belongs to no device.
enum class SiblingSearch { Done, NoDevices, NotADeviceLetter };
SiblingSearch FindSiblingDrive(char driveLetter, std::uint32_t position, char& sibling,
                               platform::DriveType& siblingType);
