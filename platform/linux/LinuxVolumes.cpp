/*
 * Opens USB storage units as volume handles, by drive letter or interface path. The handles serve
 * locking, dismounting, SCSI pass-through and device numbers. Each Open entry holds the unit, an
 * access descriptor and a separate exclusive descriptor that stands for the lock. When a mount
 * blocks the lock, lock marks it pending; dismount then unmounts every file system of the unit and
 * takes the pending lock.
 */
#include "platform/linux/LinuxVolumes.h"

#include <fcntl.h>
#include <scsi/sg.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/linux/DeviceErrors.h"
#include "platform/linux/InterfacePaths.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/MountInfo.h"
#include "platform/linux/SgIo.h"

namespace platform::linuxhost {
namespace {

constexpr int kNotLocked = 158;  // ERROR_NOT_LOCKED
constexpr unsigned kMinorBits = 20;

// Mounted file systems of the unit: the block device each comes from and where it is mounted.
std::vector<std::pair<std::string, std::string>> mountsOf(const StorageUnit& unit, const std::vector<Mount>& mounts)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& m : mounts)
        if (std::string node = unit.nodeFor(m.device); !node.empty())
            out.emplace_back(std::move(node), m.mountPoint);
    return out;
}

}  // namespace

int volumeOpenFlags(std::uint32_t accessMask, std::uint32_t shareMode)
{
    // Write, all or maximum-allowed access opens read-write. A share mode of 0 adds O_EXCL, which
    // on Linux block devices fails with EBUSY while the device is mounted or held exclusively.
    const bool write = (accessMask & (access::kGenericWrite | access::kGenericAll | access::kMaximumAllowed)) != 0;
    int flags = (write ? O_RDWR : O_RDONLY) | O_NONBLOCK;
    if (shareMode == 0)
        flags |= O_EXCL;
    return flags;
}

StorageDeviceNumber storageNumberOf(const StorageUnit& unit)
{
    StorageDeviceNumber number;
    number.deviceType = unit.cdrom ? kFileDeviceCdRom : kFileDeviceDisk;
    // The minor number fills the low 20 bits: major 8, minor 16 gives (8 << 20) | 16 = 0x800010.
    number.deviceNumber = (unit.device.major << kMinorBits) | unit.device.minor;
    number.partitionNumber = 0;
    return number;
}

LinuxVolumes::~LinuxVolumes()
{
    for (const auto& open : _open.takeAll())
        release(open);
}

void LinuxVolumes::release(const Open& open)
{
    _kernel.close(open.lockFd);
    _kernel.close(open.fd);
}

OsHandle LinuxVolumes::openUnit(const StorageUnit& unit, std::uint32_t accessMask, std::uint32_t shareMode,
                                bool isInterface, int& osError)
{
    Open open;
    open.unit = unit;
    open.isInterface = isInterface;
    // With no access requested, no descriptor is opened. Such a handle still reports its device
    // number, but lock, dismount and pass-through refuse it.
    if (accessMask != access::kNone) {
        int err = 0;
        open.fd = _kernel.open(unit.node(), volumeOpenFlags(accessMask, shareMode), err);
        if (open.fd < 0) {
            osError = deviceError(err);
            return kInvalidHandle;
        }
    }
    osError = 0;
    return _open.add(std::move(open));
}

OsHandle LinuxVolumes::open(char letter, std::uint32_t accessMask, std::uint32_t shareMode, std::uint32_t,
                            int& osError)
{
    const auto table = _units.current();
    if (!table->present(letter)) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    const StorageUnit* unit = table->byLetter(letter);
    if (!unit) {
        osError = oserr::kAccessDenied;  // the system disk, not found among the block devices
        return kInvalidHandle;
    }
    return openUnit(*unit, accessMask, shareMode, false, osError);
}

OsHandle LinuxVolumes::openPath(const std::string& path, std::uint32_t accessMask, std::uint32_t shareMode,
                                int& osError)
{
    const auto table = _units.fresh();
    for (const auto& unit : table->usb)
        if (storageInterfacePath(unit) == path)
            return openUnit(unit, accessMask, shareMode, true, osError);
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

void LinuxVolumes::close(OsHandle handle)
{
    if (const auto open = _open.take(handle))
        release(*open);
}

int LinuxVolumes::takeExclusive(Open& open)
{
    int err = 0;
    // The lock is a second open with O_EXCL; EBUSY, as while a mount or another exclusive open
    // holds the device, becomes kAccessDenied.
    open.lockFd = _kernel.open(open.unit.node(), O_RDONLY | O_NONBLOCK | O_EXCL, err);
    if (open.lockFd >= 0)
        return 0;
    return err == EBUSY ? oserr::kAccessDenied : deviceError(err);
}

int LinuxVolumes::lock(OsHandle handle)
{
    return _open.with(handle, [&](Open* open) {
        if (!open)
            return oserr::kInvalidHandle;
        if (open->fd < 0)
            return oserr::kInvalidFunction;
        // Locking twice, or while a lock is pending, succeeds without opening a second descriptor.
        if (open->lockFd >= 0 || open->lockPending)
            return 0;
        const int result = takeExclusive(*open);
        if (result == oserr::kAccessDenied && !mountPointOf(open->unit, currentMounts(_kernel)).empty()) {
            open->lockPending = true;  // the mount holds it; dismount lets go and takes the lock
            return 0;
        }
        return result;
    });
}

int LinuxVolumes::unlock(OsHandle handle)
{
    int lockFd = -1;
    // The lock descriptor is taken out inside the callback and closed after it, so the kernel call
    // runs outside the table's with.
    const int result = _open.with(handle, [&](Open* open) {
        if (!open)
            return oserr::kInvalidHandle;
        // With neither a held nor a pending lock, the answer is kNotLocked; clearing a pending
        // lock counts as unlocking.
        if (open->lockFd < 0 && !open->lockPending)
            return kNotLocked;
        lockFd = open->lockFd;
        open->lockFd = -1;
        open->lockPending = false;
        return 0;
    });
    _kernel.close(lockFd);
    return result;
}

int LinuxVolumes::unmountAll(const StorageUnit& unit)
{
    // With raw-I/O rights the process unmounts each mount point itself; otherwise it asks
    // udisksctl once per block device.
    const bool itself = _kernel.rawIoAllowed();
    std::string lastDevice;
    for (const auto& [device, point] : mountsOf(unit, currentMounts(_kernel))) {
        int err = 0;
        if (itself) {
            if (_kernel.unmount(point, 0, err) != 0)
                return deviceError(err);
            continue;
        }
        // udisksctl unmounts every mount of the device at once.
        if (device == lastDevice)
            continue;
        lastDevice = device;
        const int status = _kernel.run({"udisksctl", "unmount", "--no-user-interaction", "-b", device}, err);
        if (status < 0)
            return deviceError(err);
        // A nonzero exit status becomes kAccessDenied, while a negative status carries an errno in
        // err.
        if (status != 0)
            return oserr::kAccessDenied;
    }
    return 0;
}

int LinuxVolumes::dismount(OsHandle handle)
{
    // Unmounting runs on a copy, outside the table callback. The entry is looked up again
    // afterwards because the handle may have been closed in between.
    const auto open = _open.copy(handle);
    if (!open)
        return oserr::kInvalidHandle;
    if (open->fd < 0)
        return oserr::kAccessDenied;
    if (const int result = unmountAll(open->unit))
        return result;
    return _open.with(handle, [&](Open* now) {
        if (!now)
            return oserr::kInvalidHandle;
        if (!now->lockPending)
            return 0;
        // Only a lock left pending by lock is taken here. If the device is still busy, the lock
        // stays pending and the error is returned.
        const int result = takeExclusive(*now);
        if (result == 0)
            now->lockPending = false;
        return result;
    });
}

PassThroughOutcome LinuxVolumes::passThrough(OsHandle handle, const PassThroughRequest& request)
{
    PassThroughOutcome out;
    const auto open = _open.copy(handle);
    // Handles opened by interface path may not send SCSI commands.
    if (!open || open->isInterface) {
        out.osError = oserr::kInvalidHandle;
        return out;
    }
    if (open->fd < 0) {
        out.osError = oserr::kAccessDenied;
        return out;
    }
    SgIoCall call;
    buildSgIo(request, call);
    int err = 0;
    if (_kernel.ioctl(open->fd, SG_IO, &call.header, err) < 0)
        return sgIoRefused(err);
    return readSgIo(call);
}

int LinuxVolumes::deviceNumber(OsHandle handle, StorageDeviceNumber& out)
{
    return _open.with(handle, [&](Open* open) {
        if (!open)
            return oserr::kInvalidHandle;
        out = storageNumberOf(open->unit);
        return 0;
    });
}

}  // namespace platform::linuxhost
