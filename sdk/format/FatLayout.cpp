#include "sdk/format/FatLayout.h"

#include <algorithm>

namespace fat {

namespace {

// The smallest power of two that is at least `quotient`, at most 128.
std::uint32_t clusterSizeFor(std::uint64_t quotient)
{
    std::uint32_t s = 1;
    while (s < quotient && s < 128)
        s <<= 1;
    return s;
}

constexpr std::int64_t kFat32MinClusters = 65'525;

std::uint64_t divideUp(std::uint64_t value, std::uint64_t by) { return (value + by - 1) / by; }

FatLayout baseLayout(FatType type, std::uint32_t lunSectors, std::uint32_t partitionStart)
{
    FatLayout layout;
    layout.type = type;
    layout.lunSectors = lunSectors;
    layout.geometry = GeometryFor(lunSectors);
    layout.partitionStart = partitionStart;
    layout.partitionSectors = lunSectors - partitionStart;
    return layout;
}

// Cluster-size floor of FAT32 by partition size: the first row whose limit P stays below.
std::uint32_t fat32TableSize(std::uint32_t partitionSectors)
{
    struct Row {
        std::uint32_t below, size;
    };
    static constexpr Row kRows[] = {{0x20000, 1},    {0x40000, 2},     {0x80000, 4},     {0x1000000, 8},
                                    {0x2000000, 16}, {0x4000000, 32}, {0x8000000, 64}, {0x10000000, 128}};
    for (const Row& row : kRows)
        if (partitionSectors < row.below)
            return row.size;
    return 128;
}

}  // namespace

FatType FatTypeFor(std::uint32_t lunSectors)
{
    if (lunSectors >= kFat32From)
        return FatType::Fat32;
    if (lunSectors >= kFat16From)
        return FatType::Fat16;
    return FatType::Fat12;
}

DiskGeometry GeometryFor(std::uint32_t lunSectors)
{
    DiskGeometry g;
    g.heads = lunSectors <= 65'536 ? 2 : 16;
    g.cylinders = lunSectors / kSectorsPerTrack / g.heads;
    return g;
}

std::uint32_t ClusterHint(std::uint8_t identityByte)
{
    const std::uint32_t high = identityByte >> 4;
    const std::uint32_t low = identityByte & 0x0F;
    std::uint32_t divisor = 1;
    if (high <= 3)
        divisor = 4;
    else if (high == 5 || high == 6)
        divisor = 2;
    std::uint32_t base = 16;
    switch (low) {
    case 1: case 3: case 6: case 9: case 10:
        base = 32;
        break;
    case 4: case 7: case 11: case 12:
        base = 64;
        break;
    case 8: case 13:
        base = 128;
        break;
    default:
        break;
    }
    return base / divisor;
}

FatLayout Fat12Layout(std::uint32_t lunSectors)
{
    FatLayout layout = baseLayout(FatType::Fat12, lunSectors, kFat12PartitionStart);
    const std::uint64_t p = layout.partitionSectors;
    layout.sectorsPerCluster = clusterSizeFor((p + 4084) / 4085);
    const std::uint64_t f = (3 * (p / layout.sectorsPerCluster) + 1029) / 1024;
    layout.sectorsPerFat = static_cast<std::uint32_t>(f);
    // Reserved + both FATs + root directory end on a multiple of 8 sectors.
    layout.reservedSectors = static_cast<std::uint32_t>(9 - ((kFixedRootSectors + 2 * f + 1) % 8));
    layout.rootSectors = kFixedRootSectors;
    return layout;
}

FatLayout Fat16Layout(std::uint32_t lunSectors)
{
    FatLayout layout = baseLayout(FatType::Fat16, lunSectors, kPartitionStart);
    const std::int64_t p = layout.partitionSectors;
    const std::int64_t s = clusterSizeFor(divideUp(static_cast<std::uint64_t>(p), 65'525));
    layout.sectorsPerCluster = static_cast<std::uint32_t>(s);

    // Entries for the clusters left once the FATs are taken out, 256 per sector.
    const std::int64_t n = p - 32 - 1;
    std::int64_t t = (static_cast<std::int64_t>(divideUp(static_cast<std::uint64_t>(n), s)) + 257) >> 8;
    for (int i = 0; i < 10; ++i) {
        const std::int64_t u = ((n - 2 * t) / s + 257) >> 8;
        if (t <= u)
            break;
        t = u;
    }
    t = (t + 3) / 4 * 4;
    if (t < 256)
        t = 256;
    else if (t < 512)
        t = 512;
    else if (t < 1024)
        t = 1024;
    layout.sectorsPerFat = static_cast<std::uint32_t>(t);
    // Reserved + both FATs + root directory end on a multiple of 32 sectors.
    layout.reservedSectors = static_cast<std::uint32_t>(33 - ((kFixedRootSectors + 2 * t + 1) % 32));
    layout.rootSectors = kFixedRootSectors;
    return layout;
}

std::optional<FatLayout> Fat32Layout(std::uint32_t lunSectors, std::uint32_t clusterHint, std::uint32_t unit)
{
    if (unit == 0)
        return std::nullopt;
    FatLayout layout = baseLayout(FatType::Fat32, lunSectors, kPartitionStart);
    const std::int64_t p = layout.partitionSectors;
    std::int64_t s = p < 0x4000000 ? std::max<std::uint32_t>(clusterHint, 32)
                                   : std::max(clusterHint, fat32TableSize(layout.partitionSectors));

    // Sectors per FAT (128 entries each) for the clusters left once the FATs are taken out;
    // clusters too few for FAT32 halve the cluster size and start again. The count is
    // checked again once the reserved region is known, since a large unit can take the
    // volume below the FAT32 minimum that the first estimate passed.
    const std::int64_t u = unit;
    std::int64_t f = 0;
    std::int64_t reserved = 0;
    for (;;) {
        std::int64_t e = ((s + p - 17) / s + 129) >> 7;
        for (int i = 0; i < 10; ++i) {
            const std::int64_t next = ((p - 16 - 2 * e) / s + 129) >> 7;
            if (e <= next)
                break;
            e = next;
        }
        f = (e + 7) / 8 * 8;
        if ((p - f - 2) / s < kFat32MinClusters && s > 1) {
            s /= 2;
            continue;
        }

        // The first sector of cluster 3 lies on a unit boundary. The boot region and its
        // copy need 16 sectors; a smaller reserved region moves the data area by whole units.
        const std::int64_t fatsEnd = kPartitionStart + 2 * f;
        reserved = (fatsEnd + u - 1) / u * u - 2 * f - s - kPartitionStart;
        while (reserved < 2 * kFat32BootRegion)
            reserved += u;
        if ((p - reserved - 2 * f) / s < kFat32MinClusters && s > 1) {
            s /= 2;
            continue;
        }
        break;
    }
    if (reserved > 0xFFFF)
        return std::nullopt;
    layout.sectorsPerCluster = static_cast<std::uint32_t>(s);
    layout.sectorsPerFat = static_cast<std::uint32_t>(f);
    layout.rootSectors = layout.sectorsPerCluster;
    layout.reservedSectors = static_cast<std::uint32_t>(reserved);
    return layout;
}

}  // namespace fat
