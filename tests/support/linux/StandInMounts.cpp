/*
 * Tracks which FAT LUNs of a layout count as mounted and renders them as mountinfo text and
 * statvfs figures. apply rebuilds the mount table from a fresh layout and skips any mount point
 * unmounted while its content key has stayed the same. The unmount calls move an entry into that
 * record and count it. Instance state sits under one mutex. The static helpers read only their
 * arguments, so mountinfo needs a layout that apply has already filled.
 */
#include "tests/support/linux/StandInMounts.h"

namespace testsupport {

std::string StandInMounts::mountPointOf(const std::string& serial, std::uint8_t lun)
{
    return "/media/corvane/" + serial + "-" + std::to_string(lun);
}

void StandInMounts::apply(StandInLayout& layout)
{
    std::lock_guard guard(_mutex);
    // The table is rebuilt from scratch each time, so a LUN missing from the layout simply drops
    // out, while its unmount record stays.
    _mounts.clear();
    for (auto& drive : layout.drives) {
        for (auto& lun : drive.luns) {
            if (!lun.content.fat)
                continue;
            const std::string point = mountPointOf(drive.drive.serial, lun.lun);
            const std::string& key = lun.content.key;
            auto unmounted = _unmounted.find(point);
            if (unmounted != _unmounted.end()) {
                if (unmounted->second == key)
                    continue;
                _unmounted.erase(unmounted);  // its content changed: mounted again
            }
            lun.mountPoint = point;
            _mounts[point] = Mount{drive.drive, lun.lun, "/dev/" + lun.mountedName(), key};
        }
    }
}

// The caller holds _mutex. It always returns true so callers can chain it after a lookup. It
// invalidates `it`, which is why unmountDevice returns straight after calling it.
bool StandInMounts::unmountLocked(std::map<std::string, Mount>::iterator it)
{
    _unmounted[it->first] = it->second.key;
    _mounts.erase(it);
    ++_unmounts;
    return true;
}

std::uint64_t StandInMounts::unmounts()
{
    std::lock_guard guard(_mutex);
    return _unmounts;
}

bool StandInMounts::unmountPath(const std::string& mountPoint)
{
    std::lock_guard guard(_mutex);
    auto it = _mounts.find(mountPoint);
    return it != _mounts.end() && unmountLocked(it);
}

bool StandInMounts::unmountDevice(const std::string& devicePath)
{
    std::lock_guard guard(_mutex);
    for (auto it = _mounts.begin(); it != _mounts.end(); ++it)
        if (it->second.device == devicePath)
            return unmountLocked(it);
    return false;
}

bool StandInMounts::mounted(const DriveIncarnation& drive, std::uint8_t lun)
{
    std::lock_guard guard(_mutex);
    for (const auto& [point, mount] : _mounts)
        if (mount.drive == drive && mount.lun == lun)
            return true;
    return false;
}

std::string StandInMounts::mountinfo(const StandInLayout& layout)
{
    // The root line has mount id 22, which every LUN line names as its parent.
    std::string text = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    unsigned id = 100;
    for (const auto& drive : layout.drives) {
        for (const auto& lun : drive.luns) {
            if (lun.mountPoint.empty())
                continue;
            // Partitioned LUNs mount from the partition node, whose minor is one above the disk's,
            // as addPartition numbers it: sdb at 8:16 shows 8:17 and /dev/sdb1.
            const unsigned minor = lun.content.partition ? lun.id.minor + 1 : lun.id.minor;
            const std::string mountId = std::to_string(id++);
            text += mountId + " 22 " + std::to_string(lun.id.major) + ":" + std::to_string(minor) + " / " +
                    lun.mountPoint + " rw,nosuid,nodev,relatime shared:" + mountId + " - vfat /dev/" +
                    lun.mountedName() + " rw,uid=1000,gid=1000,fmask=0022,dmask=0022,shortname=mixed,errors=remount-ro\n";
        }
    }
    return text;
}

struct statvfs StandInMounts::sizeOf(const platform::DiskSpace& fat)
{
    struct statvfs s {};
    // Sizes are counted in clusters: 512-byte sectors with 8 per cluster give 4096-byte blocks.
    // f_bavail equals f_bfree, as no space is held back.
    s.f_bsize = fat.bytesPerSector * fat.sectorsPerCluster;
    s.f_frsize = s.f_bsize;
    s.f_blocks = fat.totalClusters;
    s.f_bfree = fat.freeClusters;
    s.f_bavail = fat.freeClusters;
    s.f_namemax = 255;
    return s;
}

}  // namespace testsupport
