#pragma once
#include "platform/Drives.h"
#include "platform/emulated/HostView.h"

namespace platform::emulated {

// Drive letters of the emulated host: C: is a fixed disk that is not ours; each LUN of a
// plugged stand-in drive that got a letter is removable, or a CD-ROM for a CD-ROM LUN.
class HostDrives final : public Drives {
public:
    explicit HostDrives(HostView& view) : _view(view) {}
    std::uint32_t logicalDrives() override;
    DriveType driveType(char letter) override;
    // A stand-in LUN counts as mounted when it can be read and carries a FAT file system
    // with at least two clusters, or NTFS (FatProbe, NtfsProbe).
    int diskFreeSpace(char letter, DiskSpace& out) override;
    std::string mountPath(char letter) override;

private:
    HostView& _view;
};

}  // namespace platform::emulated
