#pragma once
#include <cstdint>
#include <span>

#include "sdk/format/FatLayout.h"

// The master boot record of a formatted LUN: one active partition covering the FAT volume.
namespace fat {

inline constexpr std::uint32_t kPartitionEntryOffset = 446;
inline constexpr std::uint32_t kMbrSectors = 32;  // the record and 31 zero sectors

struct ChsAddress {
    std::uint32_t head = 0;
    std::uint32_t sector = 0;
    std::uint32_t cylinder = 0;
};

// Three bytes: head, sector with cylinder bits 8-9 in bits 6-7, low cylinder byte.
void PutChs(const ChsAddress& chs, std::uint8_t* out);
ChsAddress PartitionStartChs(const FatLayout& layout);
ChsAddress PartitionEndChs(const FatLayout& layout);
std::uint8_t PartitionType(FatType type);

// Fills one 512-byte sector.
void BuildMasterBootRecord(const FatLayout& layout, std::span<std::uint8_t, 512> out);

}  // namespace fat
