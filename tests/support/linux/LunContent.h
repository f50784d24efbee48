#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/Drives.h"

namespace testsupport {

// The first partition of a master boot record, in 512-byte sectors of the LUN.
struct MbrPartition {
    std::uint32_t start = 0;
    std::uint32_t sectors = 0;
};

// What a LUN of a stand-in drive holds as the kernel and a mounting program see it.
struct LunContent {
    std::string key;                          // the content key it was read at
    std::uint64_t sectors = 0;                // 512-byte sectors; 0 while its area is locked
    std::optional<MbrPartition> partition;   // when it starts with a partition table
    std::optional<platform::DiskSpace> fat;  // the FAT file system it carries, if any
};

// What decides a LUN's content as far as the double can tell: the drive's appearance, the
// area the LUN shows and the commands that may have written to it. Equal keys, equal content.
std::string lunContentKey(const emulator::DeviceRecord& drive, std::uint8_t lun, std::uint64_t writes);

// Reads the LUN through the store the way the host reads it (nothing on a locked LUN).
LunContent readLunContent(emulator::DeviceStore& store, const emulator::DeviceRecord& drive, std::uint8_t lun);

}  // namespace testsupport
