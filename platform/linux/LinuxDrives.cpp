/*
 * Maps drive letters onto storage units. C: is always the system disk at "/", and other letters
 * come from the current unit table; such a letter's path is the mount point of the unit or one of
 * its partitions. Free space is read with statvfs on that mount and turned into sector and cluster
 * counts. When nothing is mounted, the cause is sorted into not-ready, path-not-found or
 * unrecognized-volume.
 */
#include "platform/linux/LinuxDrives.h"

#include <algorithm>

#include "platform/OsError.h"
#include "platform/linux/DeviceErrors.h"
#include "platform/linux/MountInfo.h"

namespace platform::linuxhost {
namespace {

constexpr std::uint64_t kBytesPerSector = 512;
constexpr const char* kSystemMount = "/";

}  // namespace

std::string mountPointOf(const StorageUnit& unit, const std::vector<Mount>& mounts)
{
    for (const auto& m : mounts)
        if (!unit.nodeFor(m.device).empty())
            return m.mountPoint;
    return {};
}

DiskSpace diskSpaceOf(const struct statvfs& size)
{
    DiskSpace space;
    space.bytesPerSector = kBytesPerSector;
    // Clusters are f_frsize bytes in 512-byte sectors: a 4096-byte fragment gives 8 sectors per
    // cluster, and a fragment under 512 still counts as one sector.
    space.sectorsPerCluster = std::max<std::uint64_t>(1, size.f_frsize / kBytesPerSector);
    space.totalClusters = size.f_blocks;
    space.freeClusters = size.f_bavail;
    return space;
}

std::uint32_t LinuxDrives::logicalDrives()
{
    const auto table = _units.current();
    std::uint32_t bits = 0;
    // Only C through Z are reported, with letter minus 'A' as the bit, so C and D alone give 0xC.
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        if (table->present(letter))
            bits |= 1u << (letter - 'A');
    return bits;
}

DriveType LinuxDrives::driveType(char letter)
{
    const auto table = _units.current();
    if (normalLetter(letter) == 'C')
        return DriveType::Fixed;
    const StorageUnit* unit = table->byLetter(letter);
    if (!unit)
        return DriveType::NoRootDir;
    return unit->cdrom ? DriveType::CdRom : DriveType::Removable;
}

int LinuxDrives::diskFreeSpace(char letter, DiskSpace& out)
{
    const std::string point = mountPath(letter);
    if (point.empty()) {
        const auto table = _units.current();
        const StorageUnit* unit = table->byLetter(letter);
        if (!unit)
            return normalLetter(letter) == 'C' ? oserr::kNotReady : oserr::kPathNotFound;
        // No medium in the drive: the block device has no size.
        if (decimalAttribute(_kernel, unit->path + "/size").value_or(1) == 0)
            return oserr::kNotReady;
        return oserr::kUnrecognizedVolume;
    }
    struct statvfs size {};
    int err = 0;
    if (!_kernel.fileSystemSize(point, size, err))
        return deviceError(err);
    out = diskSpaceOf(size);
    return 0;
}

std::string LinuxDrives::mountPath(char letter)
{
    if (normalLetter(letter) == 'C')
        return kSystemMount;
    const auto table = _units.current();
    const StorageUnit* unit = table->byLetter(letter);
    if (!unit)
        return {};
    return mountPointOf(*unit, currentMounts(_kernel));
}

}  // namespace platform::linuxhost
