/*
 * Builds the partition-table sector: boot code, one partition entry whose CHS and LBA fields come
 * from the FatLayout, and the signature. PartitionStartChs and PartitionEndChs turn sector counts
 * into head, sector and cylinder using the layout's heads and 32 sectors per track. PutChs packs
 * each triple into the entry's three-byte form. BuildMasterBootRecord zeroes the sector first, so
 * the three unused entries and all unset fields stay zero.
 */
#include "sdk/format/MasterBootRecord.h"

#include <algorithm>

#include "sdk/core/ByteOrder.h"
#include "sdk/format/BootCode.h"

namespace fat {

void PutChs(const ChsAddress& chs, std::uint8_t* out)
{
    out[0] = static_cast<std::uint8_t>(chs.head);
    // For example, cylinder 0x305 shifted right by 2 is 0xC1, masked to 0xC0 and joined with the
    // sector. out[2] keeps only cylinder bits 0 to 7.
    out[1] = static_cast<std::uint8_t>((chs.sector & 0x3F) | ((chs.cylinder >> 2) & 0xC0));
    out[2] = static_cast<std::uint8_t>(chs.cylinder);
}

ChsAddress PartitionStartChs(const FatLayout& layout)
{
    const std::uint32_t start = layout.partitionStart;
    const std::uint32_t heads = layout.geometry.heads;
    // CHS sectors count from 1, hence the + 1. With start 8064 and 16 heads: 8064 / 32 = 252, so
    // head 252 % 16 = 12, sector 0 + 1 = 1 and cylinder 8064 / 512 = 15.
    return {(start / kSectorsPerTrack) % heads, start % kSectorsPerTrack + 1, start / (kSectorsPerTrack * heads)};
}

ChsAddress PartitionEndChs(const FatLayout& layout)
{
    const std::uint32_t heads = layout.geometry.heads;
    if (layout.type != FatType::Fat32)
        return {heads - 1, kSectorsPerTrack, layout.geometry.cylinders - 1};

    // FAT32 counts from the partition's size rather than the LUN's.
    const std::uint32_t perCylinder = heads * kSectorsPerTrack;
    const std::uint32_t c = layout.partitionSectors / perCylinder;
    const std::uint32_t r = layout.partitionSectors % perCylinder;
    if (r == 0)
        return {heads - 1, kSectorsPerTrack, c - 1};
    const std::uint32_t sector = r % kSectorsPerTrack;
    // Otherwise the remainder spills into cylinder c. With 512 sectors per cylinder and r = 100,
    // the head is 3 and the sector is 4. A remainder that is a multiple of 32 is written as sector
    // 32 rather than 0.
    return {r / kSectorsPerTrack, sector == 0 ? kSectorsPerTrack : sector, c};
}

std::uint8_t PartitionType(FatType type)
{
    switch (type) {
    case FatType::Fat12:
        return 0x01;
    case FatType::Fat16:
        return 0x06;
    case FatType::Fat32:
        break;
    }
    return 0x0C;
}

void BuildMasterBootRecord(const FatLayout& layout, std::span<std::uint8_t, 512> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    PutBootCode(out, 0);
    std::uint8_t* entry = out.data() + kPartitionEntryOffset;
    // 0x80 flags this only entry as the active one.
    entry[0] = 0x80;
    PutChs(PartitionStartChs(layout), entry + 1);
    entry[4] = PartitionType(layout.type);
    PutChs(PartitionEndChs(layout), entry + 5);
    bytes::putLe32(entry + 8, layout.partitionStart);
    bytes::putLe32(entry + 12, layout.partitionSectors);
    // The 0x55 0xAA signature in the last two bytes marks the sector as a boot record.
    out[510] = 0x55;
    out[511] = 0xAA;
}

}  // namespace fat
