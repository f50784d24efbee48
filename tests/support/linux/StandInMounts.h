#pragma once
#include <sys/statvfs.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tests/support/linux/StandInLayout.h"

namespace testsupport {

// The file systems the stand-in kernel shows mounted, as a desktop's automounter leaves them:
// every LUN with a FAT file system the stand-in can read is mounted at
// /media/corvane/<serial>-<LUN> (from its partition when it has one). An unmount holds until
// what the LUN holds changes (its content key) or the drive appears again. Thread-safe.
class StandInMounts {
public:
    // Fills the mount points of the layout's LUNs and remembers them.
    void apply(StandInLayout& layout);

    // Unmounts what is mounted at the path, or from the device node ("/dev/sdb1"). false
    // when nothing is mounted there.
    bool unmountPath(const std::string& mountPoint);
    bool unmountDevice(const std::string& devicePath);
    bool mounted(const DriveIncarnation& drive, std::uint8_t lun);
    // Moves at every unmount.
    std::uint64_t unmounts();

    static std::string mountPointOf(const std::string& serial, std::uint8_t lun);
    // /proc/self/mountinfo: the system disk on / and the mounted LUNs.
    static std::string mountinfo(const StandInLayout& layout);
    // What statvfs answers for a mounted LUN: its cluster figures.
    static struct statvfs sizeOf(const platform::DiskSpace& fat);

private:
    struct Mount {
        DriveIncarnation drive;
        std::uint8_t lun = 0;
        std::string device;  // "/dev/sdb1"
        std::string key;
    };
    bool unmountLocked(std::map<std::string, Mount>::iterator it);

    std::mutex _mutex;
    std::map<std::string, Mount> _mounts;          // by mount point
    std::map<std::string, std::string> _unmounted;  // mount point -> content key it was unmounted at
    std::uint64_t _unmounts = 0;
};

}  // namespace testsupport
