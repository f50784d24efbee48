#pragma once
#include <cstdint>

#include "platform/Drives.h"
#include "sdk/commands/TokenTable.h"

// Finding the devices among the system's drive letters.

// Whether the drive's inquiry data carries one of the controller's signatures (and, when a
// filter is given, its product field starts with it). 0 accepted, 3 not, or the inquiry's
// own failure. A drive reporting the FFAP signature is switched on the way.
int IdentifyDrive(char driveLetter, const char* productFilter, std::uint32_t filterLength);

// With n pairs, the drive's identity page must carry one of the (vendor id, product id) pairs.
bool AcceptDrive(char driveLetter, const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n);

// Walks the drive letters C..Z and groups the accepted drives into devices by serial number,
// each drive under the LUN it reports. Fills records (32 of them) and returns how many.
std::uint32_t ListDisks(TokenRecord* records, const std::uint32_t* vendorIds, const std::uint32_t* productIds,
                        std::uint32_t n);

// The drive at `position` among the visible drives (LUNs 0..3) of the device of the letter.
// 0 found or not (sibling 0 when no drive has that position), 1 no device at all, 2 the
// letter belongs to no device.
int FindSiblingDrive(char driveLetter, std::uint32_t position, char& sibling, platform::DriveType& siblingType);
