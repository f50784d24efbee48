#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "platform/Drives.h"

namespace platform::emulated {

// Reads `out.size()` bytes of a volume at a byte offset; false when it cannot.
using VolumeReader = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> out)>;

// Whether a volume carries a FAT12/16/32 file system, either in the first partition of a
// master boot record or directly from sector 0, with at least two clusters. Fills the
// cluster figures (free clusters counted from the first FAT). 0, kNotReady when the volume
// cannot be read, or kUnrecognizedVolume.
int probeFat(const VolumeReader& read, DiskSpace& out);

// Whether a sector is a FAT boot sector with a plausible BIOS parameter block.
bool isFatBootSector(std::span<const std::uint8_t, 512> sector);

}  // namespace platform::emulated
