#pragma once
#include <cstdint>

#include "sdk/format/FormatFailure.h"

class UDV_CDevice;

// Writes a fresh FAT file system on one LUN of the device: a master boot record with one
// partition, the boot region, two FATs and a root directory carrying the label. The type
// follows the size: FAT12 below 32 680 sectors, FAT16 below 0x400000, FAT32 above. Writes go
// to the device object's current target with WriteSectors (and, with the device flag set,
// the controller's sector clearing), `firstSector` being added to every address.
//
// Returns 0, the result of the first command that fails (what was written before it stays
// written), or a FormatFailure when no layout can be made: NoAllocationUnit (FAT32, and the
// RD page gives no allocation unit) or VolumeTooSmall.
int FormatVolume(UDV_CDevice& device, std::uint32_t firstSector, std::uint32_t sectorCount, std::uint8_t unit,
                 const char* label);
