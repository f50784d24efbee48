#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "sdk/format/FatLayout.h"

// The first bytes of a fresh FAT and the root directory's volume label entry.
namespace fat {

// Media descriptor and end-of-chain entries for clusters 0 and 1 (and the root cluster 2
// on FAT32).
std::span<const std::uint8_t> FirstFatBytes(FatType type);

using LabelBytes = std::array<std::uint8_t, 11>;

// The 11 bytes a volume label is stored as: spaces, then the label's first 11 characters.
// Nothing for a missing or empty label or one beginning with "UNKNOW_X".
std::optional<LabelBytes> VolumeLabelBytes(const char* label);

// What the boot sector's label field holds: the label's bytes, or "NO NAME    " when the
// root directory carries no label (the boot sector and the root directory must agree).
LabelBytes BootSectorLabel(const char* label);

// Writes the label entry into directory entry 0 of `directory` (32 bytes): the label's
// bytes and attribute 0x28 (volume label, archive), all else zero. Returns whether there
// was a label to write.
bool PutLabelEntry(const char* label, std::span<std::uint8_t> directory);

}  // namespace fat
