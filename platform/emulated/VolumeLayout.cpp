/*
 * Finds where a LUN's file system lives by reading sector 0 and, for a master boot record, the
 * first sector of its first partition.
 */
#include "platform/emulated/VolumeLayout.h"

#include <array>

#include "platform/emulated/NtfsProbe.h"

namespace platform::emulated {
namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

FileSystemKind kindOf(const std::array<std::uint8_t, 512>& sector)
{
    if (isNtfsBootSector(sector))
        return FileSystemKind::Ntfs;
    if (isFatBootSector(sector))
        return FileSystemKind::Fat;
    return FileSystemKind::None;
}

}  // namespace

bool locateVolume(const VolumeReader& read, std::uint64_t lunBytes, VolumeRegion& out)
{
    out = VolumeRegion{};
    out.length = lunBytes;
    std::array<std::uint8_t, 512> sector{};
    if (lunBytes < sector.size() || !read(0, sector))
        return false;
    out.kind = kindOf(sector);
    if (out.kind != FileSystemKind::None)
        return true;
    if (sector[510] != 0x55 || sector[511] != 0xAA)
        return true;  // blank or foreign: the whole LUN, no file system
    const std::uint8_t* entry = &sector[446];
    // The first partition entry starts at byte 446: its type is at +4, and its start and sector
    // count are little-endian 32-bit values at +8 and +12.
    const std::uint64_t start = le32(entry + 8), count = le32(entry + 12);
    // An empty, zero-sized or overreaching entry falls back to the whole LUN. For example, start
    // 2048 with count 1000 needs 3048 * 512 = 1,560,576 bytes, more than a 1 MiB LUN holds.
    if (entry[4] == 0 || start == 0 || count == 0 || (start + count) * 512 > lunBytes)
        return true;
    out.partitioned = true;
    out.offset = start * 512;
    out.length = count * 512;
    if (!read(out.offset, sector))
        return false;
    out.kind = kindOf(sector);
    return true;
}

}  // namespace platform::emulated
