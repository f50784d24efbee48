#include "tests/support/linux/LunContent.h"

#include <array>

#include "emulator/Bytes.h"
#include "emulator/LunLayout.h"
#include "platform/emulated/FatProbe.h"

namespace testsupport {
namespace {

constexpr std::size_t kPartitionEntry = 446;  // the first of the four entries

// The entry's type byte is at offset 4, its start at 8 and its length at 12, as little-endian
// 32-bit sector numbers.
std::optional<MbrPartition> partitionOf(const std::array<std::uint8_t, 512>& sector)
{
    // A FAT boot sector carries the same signature: a volume without a partition table.
    if (sector[510] != 0x55 || sector[511] != 0xAA || platform::emulated::isFatBootSector(sector))
        return std::nullopt;
    const std::uint8_t* entry = &sector[kPartitionEntry];
    MbrPartition p{emulator::bytes::le32(entry + 8), emulator::bytes::le32(entry + 12)};
    // A zero type, start or length marks the first entry as unused, so no partition is reported.
    if (entry[4] == 0 || p.start == 0 || p.sectors == 0)
        return std::nullopt;
    return p;
}

}  // namespace

// Plug count, mode, write count and every LunView field go into the key, so any change among them
// misses the cached content: serial X, LUN 0, plug count 2, storage mode, 5 writes starts
// "X/0/2/storage/5/".
std::string lunContentKey(const emulator::DeviceRecord& drive, std::uint8_t lun, std::uint64_t writes)
{
    const emulator::LunView view = emulator::lunView(drive.config, drive.state, lun);
    return drive.config.serial + "/" + std::to_string(lun) + "/" + std::to_string(drive.state.plugCount) + "/" +
           (drive.state.hidMode ? "hid" : "storage") + "/" + std::to_string(writes) + "/" +
           std::to_string(static_cast<int>(view.shown)) + "/" + (view.readable ? "readable" : "locked") + "/" +
           std::to_string(view.startSector) + "/" + std::to_string(view.sectors);
}

LunContent readLunContent(emulator::DeviceStore& store, const emulator::DeviceRecord& drive, std::uint8_t lun)
{
    LunContent content;
    const emulator::LunView view = emulator::lunView(drive.config, drive.state, lun);
    if (!view.readable)
        return content;
    content.sectors = view.sectors;
    const std::string& serial = drive.config.serial;
    const platform::emulated::VolumeReader read = [&](std::uint64_t offset, std::span<std::uint8_t> out) {
        return store.readLun(serial, lun, offset, out) == emulator::LunRead::Ok;
    };
    std::array<std::uint8_t, 512> first{};
    if (!read(0, first))
        return content;
    // CD-ROM slots are never searched for a partition table; the FAT probe still runs on them.
    if (!view.slot.cdrom)
        content.partition = partitionOf(first);
    platform::DiskSpace space;
    // A result of 0 means the probe found a FAT volume and filled space.
    if (platform::emulated::probeFat(read, space) == 0)
        content.fat = space;
    return content;
}

}  // namespace testsupport
