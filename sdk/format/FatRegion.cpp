/*
 * Gives the fixed bytes a fresh FAT starts with and the 11-byte volume label for its two places:
 * the boot sector's label field and root directory entry 0. VolumeLabelBytes is the one filter
 * both label users call. A label it rejects therefore gives the placeholder in the boot sector and
 * no directory entry.
 */
#include "sdk/format/FatRegion.h"

#include <algorithm>
#include <cstring>
#include <string.h>

namespace fat {

namespace {

constexpr std::uint8_t kFat12Start[] = {0xF8, 0xFF, 0xFF, 0x00};
constexpr std::uint8_t kFat16Start[] = {0xF8, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kFat32Start[] = {0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F};

constexpr char kNoLabelPrefix[] = "UNKNOW_X";
constexpr char kNoNameLabel[] = "NO NAME    ";
constexpr std::uint8_t kVolumeLabelAttribute = 0x28;

}  // namespace

std::span<const std::uint8_t> FirstFatBytes(FatType type)
{
    switch (type) {
    case FatType::Fat12:
        return kFat12Start;
    case FatType::Fat16:
        return kFat16Start;
    case FatType::Fat32:
        break;
    }
    // FAT32 leaves the switch and returns here, as does any value outside the three cases.
    return kFat32Start;
}

std::optional<LabelBytes> VolumeLabelBytes(const char* label)
{
    if (label == nullptr || label[0] == '\0')
        return std::nullopt;
    // sizeof counts the terminator, hence minus 1, so only the 8 prefix characters are compared
    // and any longer label starting with them is refused.
    if (std::strncmp(label, kNoLabelPrefix, sizeof kNoLabelPrefix - 1) == 0)
        return std::nullopt;
    LabelBytes bytes;
    bytes.fill(' ');
    // strnlen caps the copy at 11 bytes, and no terminator is stored. For "DATA1", bytes 5 to 10
    // keep the spaces filled above.
    std::memcpy(bytes.data(), label, strnlen(label, bytes.size()));
    return bytes;
}

LabelBytes BootSectorLabel(const char* label)
{
    if (auto bytes = VolumeLabelBytes(label))
        return *bytes;
    LabelBytes none;
    // kNoNameLabel has exactly 11 characters before its terminator, so copying none.size() bytes
    // fills the field without the terminator.
    std::memcpy(none.data(), kNoNameLabel, none.size());
    return none;
}

bool PutLabelEntry(const char* label, std::span<std::uint8_t> directory)
{
    const auto bytes = VolumeLabelBytes(label);
    if (!bytes)
        return false;
    // The whole 32-byte entry is zeroed first, so everything past the name and attribute stays
    // zero. `directory` must hold at least 32 bytes.
    std::fill_n(directory.begin(), 32, std::uint8_t{0});
    std::copy(bytes->begin(), bytes->end(), directory.begin());
    directory[11] = kVolumeLabelAttribute;
    return true;
}

}  // namespace fat
