#pragma once
#include <cstdint>
#include <optional>

// Where a fresh FAT volume puts its pieces on a LUN: the disk geometry reported in the
// partition table and boot sector, the FAT type chosen by size, and the sizes of the
// reserved region, the two FATs and the root directory. All sizes are 512-byte sectors.
namespace fat {

enum class FatType { Fat12, Fat16, Fat32 };

inline constexpr std::uint32_t kSectorsPerTrack = 32;
inline constexpr std::uint32_t kFat16From = 32'680;      // LUN sectors from which FAT16 is used
inline constexpr std::uint32_t kFat32From = 0x400000;    // LUN sectors from which FAT32 is used
inline constexpr std::uint32_t kFat12PartitionStart = 32;
inline constexpr std::uint32_t kPartitionStart = 8064;   // FAT16 and FAT32
inline constexpr std::uint32_t kFixedRootSectors = 32;   // 512 entries (FAT12, FAT16)
inline constexpr std::uint32_t kFat32BootRegion = 8;     // boot sector, FSInfo, continuation, zeros
inline constexpr std::uint32_t kFat32BackupAt = 8;       // the copy of the boot region

struct DiskGeometry {
    std::uint32_t heads = 0;      // 16, or 2 for LUNs of at most 65 536 sectors
    std::uint32_t cylinders = 0;  // LUN sectors / 32 / heads
};

struct FatLayout {
    FatType type = FatType::Fat12;
    std::uint32_t lunSectors = 0;         // b
    DiskGeometry geometry;
    std::uint32_t partitionStart = 0;     // hidden sectors
    std::uint32_t partitionSectors = 0;   // P = b - partition start
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t sectorsPerFat = 0;
    std::uint32_t reservedSectors = 0;
    std::uint32_t rootSectors = 0;        // 32, or one cluster on FAT32

    // Sector addresses relative to the LUN's first sector.
    std::uint32_t firstFat() const { return partitionStart + reservedSectors; }
    std::uint32_t secondFat() const { return firstFat() + sectorsPerFat; }
    std::uint32_t rootDirectory() const { return secondFat() + sectorsPerFat; }
};

FatType FatTypeFor(std::uint32_t lunSectors);
DiskGeometry GeometryFor(std::uint32_t lunSectors);

// Sectors per cluster the controller prefers, from byte 396 of its identity page.
std::uint32_t ClusterHint(std::uint8_t identityByte);

// Layouts by type. The caller picks the type with FatTypeFor; LUNs too small to hold the
// partition start are not handled. FAT32 aligns its data area to the controller's
// allocation unit (sectors) and gives nothing for a unit of 0 or a reserved region that
// does not fit the boot sector's 16-bit field.
FatLayout Fat12Layout(std::uint32_t lunSectors);
FatLayout Fat16Layout(std::uint32_t lunSectors);
std::optional<FatLayout> Fat32Layout(std::uint32_t lunSectors, std::uint32_t clusterHint, std::uint32_t unit);

}  // namespace fat
