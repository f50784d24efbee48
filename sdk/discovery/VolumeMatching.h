#pragma once
#include <cstdint>

#include "sdk/discovery/UsbScanList.h"

inline constexpr std::size_t kQueryLuns = 8;

// What the HID-mode listing asks of the volumes: the device's ids and serial number in,
// its drive letters by LUN out.
struct VolumeQuery {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    char serial[kScanSerialSize] = {};
    char driveLetters[kQueryLuns] = {};  // index = LUN; '?' for a LUN without a visible volume
    std::uint8_t luns[kQueryLuns] = {};
    std::uint8_t count = 0;              // storage interfaces of the device found
};

// Finds the device's CD-ROM and disk interfaces among the system's and the drive letters of
// their volumes. Never fails: what cannot be opened or queried is skipped. Returns 0.
int MatchVolumes(VolumeQuery& query);

// Serial number and LUN from a USB storage interface path, whose four '#'-separated fields
// are a prefix, the device type and product, "SERIAL&LUN" and the interface class id.
// `serial` receives at most kScanSerialSize - 1 characters and a terminator.
// 0 ok; 1 missing argument; 2 not four fields; 4 the LUN is not a decimal number.
int getSN_LUN_from_PartitionPath(const char* path, char* serial, std::uint8_t* lun);

// 0 when the texts agree, ignoring case, over the length of the shorter one (an empty text
// agrees with everything); 1 otherwise.
int strcmp_NoCast(const char* text1, const char* text2);
