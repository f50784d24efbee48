#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "sdk/format/FatLayout.h"

// The boot region at the start of the FAT partition: the boot sector with its parameter
// block and, on FAT32, the FSInfo sector and a boot code continuation.
namespace fat {

// The four serial number values in the order they were drawn.
using VolumeSerial = std::array<std::uint8_t, 4>;

inline constexpr std::uint32_t kFsInfoSector = 1;

// Sectors of the boot region the format writes at the partition start: the reserved
// region on FAT12, 2 on FAT16, 8 on FAT32 (and again 8 sectors further on).
std::uint32_t BootRegionSectors(const FatLayout& layout);

// `label` decides the boot sector's label field (see BootSectorLabel).
void BuildBootSector(const FatLayout& layout, const VolumeSerial& serial, const char* label,
                     std::span<std::uint8_t, 512> out);
void BuildFsInfo(std::span<std::uint8_t, 512> out);
// Fills BootRegionSectors(layout) sectors: the boot sector first, then FSInfo and the
// continuation sector on FAT32, zeros elsewhere.
void BuildBootRegion(const FatLayout& layout, const VolumeSerial& serial, const char* label,
                     std::span<std::uint8_t> out);

}  // namespace fat
