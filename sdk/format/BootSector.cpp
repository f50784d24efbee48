/*
 * Writes the boot region of a FAT volume from a computed layout. That region is the boot sector,
 * with its parameter block, non-booting code, serial, label and type name, plus for FAT32 the
 * FsInfo sector and a third sector carrying only the 0x55AA signature. BuildBootRegion zeroes the
 * whole region before placing each sector, and BootRegionSectors gives its length in sectors per
 * type.
 */
#include "sdk/format/BootSector.h"

#include <algorithm>
#include <cstring>

#include "sdk/core/ByteOrder.h"
#include "sdk/format/BootCode.h"
#include "sdk/format/FatRegion.h"

namespace fat {

namespace {

constexpr std::uint32_t kSector = 512;

// Pads with spaces to width and truncates longer text. No terminator is written.
void putText(std::uint8_t* at, const char* text, std::size_t width)
{
    std::memset(at, ' ', width);
    std::memcpy(at, text, std::min(width, std::strlen(text)));
}

// FAT32 and any value outside the enum both give "FAT32".
const char* typeName(FatType type)
{
    switch (type) {
    case FatType::Fat12:
        return "FAT12";
    case FatType::Fat16:
        return "FAT16";
    case FatType::Fat32:
        break;
    }
    return "FAT32";
}

void putSignature(std::span<std::uint8_t, 512> sector)
{
    sector[510] = 0x55;
    sector[511] = 0xAA;
}

}  // namespace

std::uint32_t BootRegionSectors(const FatLayout& layout)
{
    switch (layout.type) {
    case FatType::Fat12:
        // FAT12 uses its whole reserved area, while FAT16 and FAT32 return fixed counts.
        return layout.reservedSectors;
    case FatType::Fat16:
        return 2;
    case FatType::Fat32:
        break;
    }
    return kFat32BootRegion;
}

void BuildBootSector(const FatLayout& layout, const VolumeSerial& serial, const char* label,
                     std::span<std::uint8_t, 512> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    std::uint8_t* b = out.data();
    const bool fat32 = layout.type == FatType::Fat32;
    const std::uint32_t p = layout.partitionSectors;

    // Parameters shared by every type.
    bytes::putLe16(b + 11, static_cast<std::uint16_t>(kSector));
    // Sectors per cluster is at 13 and reserved sectors at 14; two FATs go at 16, media descriptor
    // 0xF8 at 21, and the partition start at 28 as hidden sectors.
    b[13] = static_cast<std::uint8_t>(layout.sectorsPerCluster);
    bytes::putLe16(b + 14, static_cast<std::uint16_t>(layout.reservedSectors));
    b[16] = 2;
    b[21] = 0xF8;
    bytes::putLe16(b + 24, static_cast<std::uint16_t>(kSectorsPerTrack));
    bytes::putLe16(b + 26, static_cast<std::uint16_t>(layout.geometry.heads));
    bytes::putLe32(b + 28, layout.partitionStart);

    std::size_t extended = 36;  // drive number, then the extended boot signature and its fields
    if (fat32) {
        // The short jump lands at 0x58 + 2 = 90, past the FAT32 parameter block, where PutBootCode
        // writes the code.
        b[0] = 0xEB, b[1] = 0x58, b[2] = 0x90;
        putText(b + 3, "MSWIN4.1", 8);
        bytes::putLe32(b + 32, p);
        bytes::putLe32(b + 36, layout.sectorsPerFat);
        bytes::putLe32(b + 44, 2);  // root directory cluster
        bytes::putLe16(b + 48, static_cast<std::uint16_t>(kFsInfoSector));
        bytes::putLe16(b + 50, static_cast<std::uint16_t>(kFat32BackupAt));
        extended = 64;
        PutBootCode(out, 90);
    } else {
        // Here the jump reaches 0x3E + 2 = 64, where the code is written.
        b[0] = 0xEB, b[1] = 0x3E, b[2] = 0x90;
        putText(b + 3, "MSDOS5.0", 8);
        bytes::putLe16(b + 17, 512);  // root directory entries
        // The 16-bit total at 19 is used for FAT12 or when the LUN has at most 65,536 sectors.
        // Otherwise 19 holds 0 and the 32-bit total at 32 holds the partition size.
        const bool smallTotal = layout.type == FatType::Fat12 || layout.lunSectors <= 65'536;
        bytes::putLe16(b + 19, smallTotal ? static_cast<std::uint16_t>(p) : 0);
        bytes::putLe16(b + 22, static_cast<std::uint16_t>(layout.sectorsPerFat));
        bytes::putLe32(b + 32, smallTotal ? 0 : p);
        PutBootCode(out, 64);
    }

    std::uint8_t* ext = b + extended;
    ext[0] = 0;     // drive number
    ext[2] = 0x29;  // extended boot signature
    if (fat32) {
        // The same four values, the first drawn as the most significant byte.
        for (int i = 0; i < 4; ++i)
            ext[3 + i] = serial[3 - i];
    } else {
        // The bytes stay in order here, while FAT32 writes the serial {1, 2, 3, 4} as 4, 3, 2, 1.
        std::copy(serial.begin(), serial.end(), ext + 3);
    }
    // The label goes at ext + 7 and the type name at ext + 18: offsets 43 and 54 for FAT12/16, and
    // 71 and 82 for FAT32.
    const LabelBytes labelField = BootSectorLabel(label);
    std::copy(labelField.begin(), labelField.end(), ext + 7);
    putText(ext + 18, typeName(layout.type), 8);
    putSignature(out);
}

void BuildFsInfo(std::span<std::uint8_t, 512> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // The lead signature goes at 0 and the structure signature at 484, both as ASCII bytes.
    std::memcpy(out.data(), "RRaA", 4);
    std::memcpy(out.data() + 484, "rrAa", 4);
    bytes::putLe32(out.data() + 488, 0xFFFFFFFF);  // free clusters: not counted
    bytes::putLe32(out.data() + 492, 2);           // next free cluster hint
    putSignature(out);
}

void BuildBootRegion(const FatLayout& layout, const VolumeSerial& serial, const char* label,
                     std::span<std::uint8_t> out)
{
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // Sector i is the 512 bytes at i * 512, so out must reach past every sector written, which for
    // FAT32 includes kFsInfoSector and sector 2.
    auto sector = [&](std::uint32_t i) { return out.subspan(i * kSector).first<512>(); };
    BuildBootSector(layout, serial, label, sector(0));
    if (layout.type == FatType::Fat32) {
        BuildFsInfo(sector(kFsInfoSector));
        putSignature(sector(2));  // boot code continuation: no code, only the signature
    }
}

}  // namespace fat
