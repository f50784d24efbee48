#pragma once
#include <cstdint>
#include <span>

#include "platform/Drives.h"
#include "platform/emulated/FatProbe.h"

namespace platform::emulated {

// Whether a sector is an NTFS boot sector: OEM id "NTFS    ", the boot signature, and a
// plausible sector size, cluster size and sector count.
bool isNtfsBootSector(std::span<const std::uint8_t, 512> sector);

// Whether a volume carries NTFS, either in the first partition of a master boot record
// (type 0x07) or directly from sector 0. Fills the cluster figures from the boot sector; the
// free clusters are counted from the $Bitmap file when it can be read, else estimated (see
// the .cpp). 0, kNotReady when the volume cannot be read, or kUnrecognizedVolume.
int probeNtfs(const VolumeReader& read, DiskSpace& out);

}  // namespace platform::emulated
