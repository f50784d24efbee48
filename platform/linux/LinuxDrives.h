#pragma once
#include "platform/Drives.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/MountInfo.h"
#include "platform/linux/StorageUnits.h"

namespace platform::linuxhost {

// Drive letters of a Linux host: C: is the system disk (fixed, mounted at "/"); D: onward
// the LUNs of USB mass-storage devices (removable, or CD-ROM). A LUN's file system is the
// one mounted from it or from one of its partitions; its sizes come from statvfs.
class LinuxDrives final : public Drives {
public:
    LinuxDrives(Kernel& kernel, StorageUnits& units) : _kernel(kernel), _units(units) {}
    std::uint32_t logicalDrives() override;
    DriveType driveType(char letter) override;
    // kNotReady for a LUN without a medium, kUnrecognizedVolume for one with nothing mounted.
    int diskFreeSpace(char letter, DiskSpace& out) override;
    std::string mountPath(char letter) override;

private:
    Kernel& _kernel;
    StorageUnits& _units;
};

// Where a unit's file system is mounted (its own or a partition's number in the mounts);
// empty when nothing of it is.
std::string mountPointOf(const StorageUnit& unit, const std::vector<Mount>& mounts);
// statvfs figures as the drive-size query gives them: 512-byte sectors, clusters of f_frsize.
DiskSpace diskSpaceOf(const struct statvfs& size);

}  // namespace platform::linuxhost
