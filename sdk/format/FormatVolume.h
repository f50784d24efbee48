#pragma once
#include <cstdint>

class UDV_CDevice;

// Writes a fresh FAT file system on one LUN of the device: a master boot record with one
// partition, the boot region, two FATs and a root directory carrying the label. The type
// follows the size: FAT12 below 32 680 sectors, FAT16 below 0x400000, FAT32 above. Writes go
// to the device object's current target with WriteSectors (and, with the device flag set,
// the controller's sector clearing), `firstSector` being added to every address.
//
// Returns 0, the result of the first command that fails (what was written before it stays
// written), UDV_ERR_DRIVE_INFO when a FAT32 layout cannot be made because the RD page gives
// no allocation unit, or UDV_ERR_PARAMETER when the LUN is too small for the layout.
int FormatVolume(UDV_CDevice& device, std::uint32_t firstSector, std::uint32_t sectorCount, std::uint8_t unit,
                 const char* label);
