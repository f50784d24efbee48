#pragma once
#include <cstdint>

#include "platform/emulated/FatProbe.h"

namespace platform::emulated {

enum class FileSystemKind { None, Fat, Ntfs };

// Where a LUN keeps its file system, in bytes from the LUN's first sector: the first
// partition of a master boot record, or the whole LUN from sector 0 (a "superfloppy", also
// what a blank LUN gets formatted as).
struct VolumeRegion {
    bool partitioned = false;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    FileSystemKind kind = FileSystemKind::None;
};

// Reads sector 0 (and the partition's first sector) of a LUN of `lunBytes` bytes. A sector
// 0 that is a FAT or NTFS boot sector holds the file system itself; one with the boot
// signature and a first partition entry (any type, inside the LUN) is a master boot record.
// false when the LUN cannot be read.
bool locateVolume(const VolumeReader& read, std::uint64_t lunBytes, VolumeRegion& out);

}  // namespace platform::emulated
