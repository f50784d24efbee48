#pragma once
#include "platform/Volumes.h"
#include "platform/linux/HandleTable.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/StorageUnits.h"

namespace platform::linuxhost {

// Volumes of a Linux host: a drive letter or storage interface opens the LUN's whole block
// device. Pass-through is SG_IO on it; a lock is a second, exclusive descriptor on the node.
// A mounted file system holds the node exclusively, so a lock taken while the LUN is mounted
// completes when dismount has unmounted it (until then nothing else can take it either way:
// the mount has it). Dismount unmounts every file system of the LUN and its partitions, itself
// with raw I/O rights, else through udisksctl. An open without data access takes no
// descriptor: it answers the device number only.
class LinuxVolumes final : public Volumes {
public:
    LinuxVolumes(Kernel& kernel, StorageUnits& units) : _kernel(kernel), _units(units) {}
    ~LinuxVolumes() override;

    OsHandle open(char letter, std::uint32_t accessMask, std::uint32_t shareMode, std::uint32_t flags,
                  int& osError) override;
    OsHandle openPath(const std::string& path, std::uint32_t accessMask, std::uint32_t shareMode,
                      int& osError) override;
    void close(OsHandle handle) override;
    int lock(OsHandle handle) override;
    int unlock(OsHandle handle) override;
    int dismount(OsHandle handle) override;
    PassThroughOutcome passThrough(OsHandle handle, const PassThroughRequest& request) override;
    int deviceNumber(OsHandle handle, StorageDeviceNumber& out) override;

private:
    struct Open {
        StorageUnit unit;
        int fd = -1;      // the data descriptor; -1 without data access
        int lockFd = -1;  // the exclusive one while locked
        bool lockPending = false;  // locked while mounted: taken at dismount
        bool isInterface = false;
    };
    OsHandle openUnit(const StorageUnit& unit, std::uint32_t accessMask, std::uint32_t shareMode, bool isInterface,
                      int& osError);
    int takeExclusive(Open& open);
    int unmountAll(const StorageUnit& unit);
    void release(const Open& open);

    Kernel& _kernel;
    StorageUnits& _units;
    HandleTable<Open> _open{0x100};
};

// open(2) flags for a volume open: read/write for write, all or maximum-allowed access,
// else read only; always non-blocking (a CD-ROM without a medium opens only so); exclusive
// when the share mode shares nothing.
int volumeOpenFlags(std::uint32_t accessMask, std::uint32_t shareMode);
// The storage device number of a block device: the same for its letter and its interface.
StorageDeviceNumber storageNumberOf(const StorageUnit& unit);

}  // namespace platform::linuxhost
