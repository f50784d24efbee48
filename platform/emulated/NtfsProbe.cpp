/*
 * Recognizes an NTFS volume, either at sector 0 or at the start of a first partition of type 0x07,
 * and reports its cluster geometry and free space through DiskSpace. geometry checks a boot sector
 * and works out the sector, cluster and MFT record sizes. probeNtfs uses it to find the volume and
 * fill in the totals. countFreeClusters then reads the bitmap's MFT record through the same
 * VolumeReader, with every offset shifted by the volume's base. Any parse failure on the bitmap
 * path gives an estimate, not an error.
 */
#include "platform/emulated/NtfsProbe.h"

#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/OsError.h"

namespace platform::emulated {
namespace {

// Reads `bytes` bytes (0 to 8) as a little-endian integer, working back from the last byte: {0x00,
// 0x02} gives 0x0200 = 512. Zero bytes give 0.
std::uint64_t le(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Bitmaps larger than this are not read, so probeNtfs estimates the free space instead.
constexpr std::uint64_t kMaxBitmapBytes = 16u << 20;  // 16 MiB of bitmap: 128 Mi clusters

struct NtfsGeometry {
    std::uint32_t bytesPerSector = 0;
    std::uint32_t sectorsPerCluster = 0;
    std::uint64_t totalSectors = 0;
    std::uint64_t mftCluster = 0;
    std::uint32_t recordBytes = 0;
};

// Returns nullopt unless the OEM id and the 0x55AA signature match and the derived sizes pass the
// bounds checked below.
std::optional<NtfsGeometry> geometry(std::span<const std::uint8_t, 512> s)
{
    if (std::memcmp(&s[3], "NTFS    ", 8) != 0 || s[510] != 0x55 || s[511] != 0xAA)
        return std::nullopt;
    NtfsGeometry g;
    g.bytesPerSector = static_cast<std::uint32_t>(le(&s[11], 2));
    // Sectors per cluster: a power of two up to 128, or 2^(256 - v) for larger clusters.
    const std::uint8_t spc = s[13];
    // Example: 8 gives 8 sectors, and 0xF4 (244) gives 1 << 12 = 4096. Values from 129 to 243, and
    // values that are not powers of two, leave 0, which the check below rejects.
    if (spc >= 1 && spc <= 128 && std::has_single_bit(unsigned(spc)))
        g.sectorsPerCluster = spc;
    else if (spc >= 244)
        g.sectorsPerCluster = 1u << (256 - spc);
    g.totalSectors = le(&s[40], 8);
    g.mftCluster = le(&s[48], 8);
    // The record-size byte is signed. A positive value counts clusters; a negative value n means
    // 2^-n bytes, so 0xF6 (-10) gives 1024. A value of 2 with 4096-byte clusters gives 8192. A
    // value of 0 gives 1, which is below the 512 floor.
    const auto perRecord = static_cast<std::int8_t>(s[64]);
    const std::uint64_t clusterBytes = std::uint64_t(g.bytesPerSector) * g.sectorsPerCluster;
    g.recordBytes = perRecord > 0 ? static_cast<std::uint32_t>(perRecord * clusterBytes)
                                  : (perRecord > -31 ? 1u << -perRecord : 0);
    // Also requires at least one whole cluster, so callers that divide by sectorsPerCluster never
    // divide by zero.
    if (g.bytesPerSector < 256 || g.bytesPerSector > 4096 || !std::has_single_bit(g.bytesPerSector) ||
        g.sectorsPerCluster == 0 || g.totalSectors < g.sectorsPerCluster || g.recordBytes < 512 ||
        g.recordBytes > 65536)
        return std::nullopt;
    return g;
}

// The $Bitmap file (MFT record 6): one bit per cluster, set while the cluster is in use.
// Reads the record, applies its update sequence, finds the unnamed $DATA attribute and
// follows its runs. nullopt when anything does not parse.
std::optional<std::uint64_t> countFreeClusters(const VolumeReader& read, std::uint64_t base, const NtfsGeometry& g)
{
    const std::uint64_t clusterBytes = std::uint64_t(g.bytesPerSector) * g.sectorsPerCluster;
    const std::uint64_t clusters = g.totalSectors / g.sectorsPerCluster;
    std::vector<std::uint8_t> record(g.recordBytes);
    // Record 6 sits six records past the MFT's first cluster, counted from the volume base. It is
    // read whole, recordBytes (512 to 65536) long.
    if (!read(base + g.mftCluster * clusterBytes + 6ull * g.recordBytes, record))
        return std::nullopt;
    if (std::memcmp(record.data(), "FILE", 4) != 0)
        return std::nullopt;
    // The update sequence array holds a check value, then one saved pair per 512-byte sector.
    // These bounds keep every sector tail inside the record. Example: a count of 3 in a 1024-byte
    // record covers sectors 1 and 2, whose tails sit at 510 and 1022.
    const std::size_t usaOffset = le(&record[4], 2), usaCount = le(&record[6], 2);
    if (usaCount == 0 || usaOffset + 2 * usaCount > record.size() || (usaCount - 1) * 512 > record.size())
        return std::nullopt;
    // Each sector's last two bytes must equal the check value. They are then replaced by the saved
    // pair, which restores the real data before any attribute is parsed.
    for (std::size_t i = 1; i < usaCount; ++i) {
        std::uint8_t* tail = &record[i * 512 - 2];
        if (std::memcmp(tail, &record[usaOffset], 2) != 0)
            return std::nullopt;
        std::memcpy(tail, &record[usaOffset + 2 * i], 2);
    }

    std::vector<std::uint8_t> bitmap;
    // Walks the attributes from the first-attribute offset. Each step adds a length of at least 24
    // that stays inside the record, so the walk always ends.
    for (std::size_t at = le(&record[20], 2); at + 24 <= record.size();) {
        const std::uint32_t type = static_cast<std::uint32_t>(le(&record[at], 4));
        const std::size_t length = le(&record[at + 4], 4);
        if (type == 0xFFFFFFFF || length < 24 || at + length > record.size())
            break;
        // Skips every attribute except type 0x80 with a zero name length.
        if (type != 0x80 || record[at + 9] != 0) {
            at += length;
            continue;
        }
        const std::uint8_t* a = &record[at];
        if (a[8] == 0) {  // resident
            const std::size_t size = le(a + 16, 4), offset = le(a + 20, 2);
            if (offset + size > length)
                return std::nullopt;
            bitmap.assign(a + offset, a + offset + size);
            break;
        }
        if (length < 64)
            return std::nullopt;
        const std::uint64_t dataSize = le(a + 48, 8);
        if (dataSize > kMaxBitmapBytes)
            return std::nullopt;
        // The bitmap starts as zeros, so sparse runs, and clusters no run reaches, count as free.
        bitmap.assign(static_cast<std::size_t>(dataSize), 0);
        std::int64_t lcn = 0;
        std::uint64_t filled = 0;
        for (std::size_t p = le(a + 32, 2); p < length && a[p] != 0 && filled < dataSize;) {
            // The low nibble of the run header is the size of the length field and the high nibble
            // is the size of the offset field: 0x31 means one length byte and three offset bytes.
            const int lengthBytes = a[p] & 0x0F, offsetBytes = a[p] >> 4;
            if (lengthBytes == 0 || lengthBytes > 8 || offsetBytes > 8 || p + 1 + lengthBytes + offsetBytes > length)
                return std::nullopt;
            const std::uint64_t runClusters = le(a + p + 1, lengthBytes);
            std::uint64_t delta = le(a + p + 1 + lengthBytes, offsetBytes);
            // Offsets are signed and relative to the previous run's start: a two-byte 0xFF00
            // becomes -256.
            if (offsetBytes > 0 && offsetBytes < 8 && (delta >> (8 * offsetBytes - 1)) & 1)
                delta |= ~std::uint64_t(0) << (8 * offsetBytes);  // sign-extend
            p += 1 + std::size_t(lengthBytes) + std::size_t(offsetBytes);
            // Clamped to the bytes still missing, so a final run that reaches past dataSize never
            // writes beyond the vector.
            const std::uint64_t runBytes = std::min(runClusters * clusterBytes, dataSize - filled);
            if (offsetBytes > 0) {  // a run with no offset is sparse: zeros
                lcn += static_cast<std::int64_t>(delta);
                if (lcn < 0 || !read(base + std::uint64_t(lcn) * clusterBytes,
                                     std::span(bitmap).subspan(static_cast<std::size_t>(filled),
                                                               static_cast<std::size_t>(runBytes))))
                    return std::nullopt;
            }
            filled += runBytes;
        }
        break;
    }
    // A bitmap with fewer bits than clusters is not counted, and the caller estimates instead.
    if (bitmap.size() * 8 < clusters)
        return std::nullopt;
    std::uint64_t used = 0;
    // Reads bit c % 8 of byte c / 8, lowest bit first. Bits past the last cluster are ignored.
    for (std::uint64_t c = 0; c < clusters; ++c)
        used += (bitmap[c / 8] >> (c % 8)) & 1;
    return clusters - used;
}

}  // namespace

bool isNtfsBootSector(std::span<const std::uint8_t, 512> sector) { return geometry(sector).has_value(); }

// Returns 0 with `out` filled, kNotReady when sector 0 cannot be read, or kUnrecognizedVolume.
int probeNtfs(const VolumeReader& read, DiskSpace& out)
{
    std::array<std::uint8_t, 512> sector{};
    if (!read(0, sector))
        return oserr::kNotReady;
    std::uint64_t base = 0;
    auto g = geometry(sector);
    if (!g) {
        // Sector 0 is not NTFS, so it is read as a master boot record whose first entry (at byte
        // 446) must have type 0x07.
        const std::uint8_t* entry = &sector[446];
        if (sector[510] != 0x55 || sector[511] != 0xAA || entry[4] != 0x07)
            return oserr::kUnrecognizedVolume;
        // The entry's starting LBA times 512: a partition at LBA 2048 gives a base of 1048576. LBA
        // 0 is rejected, since it would point back at the boot record itself.
        base = le(entry + 8, 4) * 512;
        if (base == 0 || !read(base, sector) || !(g = geometry(sector)))
            return oserr::kUnrecognizedVolume;
    }
    const std::uint64_t clusters = g->totalSectors / g->sectorsPerCluster;
    // A volume with fewer than two clusters is not accepted.
    if (clusters < 2)
        return oserr::kUnrecognizedVolume;
    out.bytesPerSector = g->bytesPerSector;
    out.sectorsPerCluster = g->sectorsPerCluster;
    out.totalClusters = clusters;
    // Free clusters come from $Bitmap. When it cannot be read (a damaged volume, or a bitmap
    // beyond 16 MiB) they are estimated: a fresh NTFS volume keeps about 1% of its clusters
    // for its own files ($MFT, $LogFile, ...), so 99% is reported free.
    const auto free = countFreeClusters(read, base, *g);
    // Example of the estimate: 1000 clusters give 1000 - 10 = 990 free.
    out.freeClusters = free ? *free : clusters - clusters / 100;
    return 0;
}

}  // namespace platform::emulated
