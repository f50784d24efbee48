/*
 * Decides whether a volume holds a FAT file system and counts its clusters. Sector 0 is read
 * first. If it is not a FAT boot sector, it is read as a master boot record, and the boot sector
 * of its first partition is used when that partition has a FAT type. From the BIOS parameter block
 * the code works out the data cluster count, which picks FAT12, FAT16 or FAT32. Free clusters are
 * the zero entries of the first FAT, read from the volume through the caller's VolumeReader.
 */
#include "platform/emulated/FatProbe.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/OsError.h"

namespace platform::emulated {
namespace {

// Little-endian reads, as the on-disk fields are stored.
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

constexpr std::uint8_t kFatPartitionTypes[] = {0x01, 0x04, 0x06, 0x0B, 0x0C, 0x0E};
// Caps the FAT read at 16 MiB; entries past the cap read as 1 in fatEntry and so count as used.
constexpr std::uint64_t kMaxFatBytes = 16u << 20;

struct Geometry {
    std::uint32_t bytesPerSector = 0, sectorsPerCluster = 0, reserved = 0, fats = 0;
    std::uint32_t rootEntries = 0, totalSectors = 0, fatSectors = 0;
};

bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// The boot sector's BIOS parameter block, when it is one.
bool readBootSector(const std::array<std::uint8_t, 512>& s, Geometry& g)
{
    // Needs the 0x55 0xAA signature and a jump opcode (0xEB or 0xE9) as the first byte.
    if (s[510] != 0x55 || s[511] != 0xAA || (s[0] != 0xEB && s[0] != 0xE9))
        return false;
    g.bytesPerSector = le16(&s[11]);
    g.sectorsPerCluster = s[13];
    g.reserved = le16(&s[14]);
    g.fats = s[16];
    g.rootEntries = le16(&s[17]);
    // A zero 16-bit field means the count is in the 32-bit field, which FAT32 and large volumes
    // use.
    g.totalSectors = le16(&s[19]) ? le16(&s[19]) : le32(&s[32]);
    g.fatSectors = le16(&s[22]) ? le16(&s[22]) : le32(&s[36]);
    // Rejecting a zero bytesPerSector or sectorsPerCluster keeps the divisions in probeFat from
    // dividing by zero.
    return g.bytesPerSector >= 512 && g.bytesPerSector <= 4096 && isPowerOfTwo(g.bytesPerSector) &&
           isPowerOfTwo(g.sectorsPerCluster) && g.reserved >= 1 && g.fats >= 1 && g.fatSectors >= 1 &&
           g.totalSectors > 0;
}

std::uint32_t fatEntry(const std::vector<std::uint8_t>& fat, std::uint32_t cluster, int bits)
{
    if (bits == 12) {
        // FAT12 entries take 1.5 bytes: cluster 5 starts at byte 7 and, being odd, is the top 12
        // bits of that 16-bit pair; cluster 4 is the low 12 bits at byte 6.
        const std::size_t at = cluster + cluster / 2;
        // An entry beyond the bytes read returns 1, which is nonzero, so the cluster is counted as
        // used.
        if (at + 1 >= fat.size())
            return 1;
        const std::uint32_t pair = le16(&fat[at]);
        return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
    }
    if (bits == 16)
        return 2 * std::size_t(cluster) + 1 < fat.size() ? le16(&fat[2 * std::size_t(cluster)]) : 1;
    // Only the low 28 bits of a FAT32 entry hold the value.
    return 4 * std::size_t(cluster) + 3 < fat.size() ? le32(&fat[4 * std::size_t(cluster)]) & 0x0FFFFFFF : 1;
}

}  // namespace

bool isFatBootSector(std::span<const std::uint8_t, 512> sector)
{
    std::array<std::uint8_t, 512> copy{};
    std::copy(sector.begin(), sector.end(), copy.begin());
    Geometry g;
    return readBootSector(copy, g);
}

int probeFat(const VolumeReader& read, DiskSpace& out)
{
    std::array<std::uint8_t, 512> sector{};
    if (!read(0, sector))
        return oserr::kNotReady;

    Geometry g;
    std::uint64_t base = 0;
    // Not a boot sector, but it may still be a partition table carrying the same signature.
    if (!readBootSector(sector, g)) {
        if (sector[510] != 0x55 || sector[511] != 0xAA)
            return oserr::kUnrecognizedVolume;
        // The first partition entry sits at 446, with its type byte at +4 and its start sector at
        // +8. The start is taken in 512-byte sectors.
        const std::uint8_t* entry = &sector[446];
        const bool fatType = std::find(std::begin(kFatPartitionTypes), std::end(kFatPartitionTypes), entry[4]) !=
                             std::end(kFatPartitionTypes);
        const std::uint32_t start = le32(entry + 8);
        if (!fatType || start == 0)
            return oserr::kUnrecognizedVolume;
        base = std::uint64_t(start) * 512;
        if (!read(base, sector))
            return oserr::kUnrecognizedVolume;
        if (!readBootSector(sector, g))
            return oserr::kUnrecognizedVolume;
    }

    // Root directory entries are 32 bytes each, rounded up to whole sectors: 512 entries with
    // 512-byte sectors give 32 sectors. FAT32 has 0 here.
    const std::uint64_t rootSectors = (std::uint64_t(g.rootEntries) * 32 + g.bytesPerSector - 1) / g.bytesPerSector;
    const std::uint64_t meta = g.reserved + std::uint64_t(g.fats) * g.fatSectors + rootSectors;
    if (meta >= g.totalSectors)
        return oserr::kUnrecognizedVolume;
    // Example: 20000 sectors, 1 reserved, 2 FATs of 12 sectors and 32 root sectors give a meta of
    // 57. With 4 sectors per cluster that is (20000-57)/4 = 4985 clusters.
    const std::uint32_t clusters = static_cast<std::uint32_t>((g.totalSectors - meta) / g.sectorsPerCluster);
    if (clusters < 2)
        return oserr::kUnrecognizedVolume;
    // The cluster count alone decides the width: 4984 clusters means FAT16, 4084 means FAT12.
    const int bits = clusters < 4085 ? 12 : clusters < 65525 ? 16 : 32;

    std::vector<std::uint8_t> fat(static_cast<std::size_t>(
        std::min<std::uint64_t>(std::uint64_t(g.fatSectors) * g.bytesPerSector, kMaxFatBytes)));
    if (!read(base + std::uint64_t(g.reserved) * g.bytesPerSector, fat))
        return oserr::kNotReady;
    std::uint64_t free = 0;
    // Data clusters are numbered from 2, so `clusters` entries span 2 to clusters+1.
    for (std::uint32_t c = 2; c < clusters + 2; ++c)
        if (fatEntry(fat, c, bits) == 0)
            ++free;

    out.bytesPerSector = g.bytesPerSector;
    out.sectorsPerCluster = g.sectorsPerCluster;
    out.totalClusters = clusters;
    out.freeClusters = free;
    return 0;
}

}  // namespace platform::emulated
