/*
 * Implements volume and storage-interface handles on top of HostView's snapshot and the device
 * store. Each handle keeps a copy of its HostUnit, so it stays usable after the view is rebuilt;
 * data-access handles to our drives also keep a VolumeHold, which lock and unlock make exclusive
 * and shared again. Pass-through copies what it needs under the mutex, then answers C: locally or
 * sends the command to the store by serial, plug count and LUN.
 */
#include "platform/emulated/HostVolumes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/OsError.h"

namespace platform::emulated {
namespace {

constexpr const char* kDiskClass = "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr const char* kCdromClass = "{53f56308-b6bf-11d0-94f2-00a0c91efb8b}";
constexpr int kNotLocked = 158;  // ERROR_NOT_LOCKED

// The system disk answers INQUIRY like any hard disk, and nothing else of ours.
PassThroughOutcome foreignDisk(const PassThroughRequest& request)
{
    PassThroughOutcome out;
    // Only INQUIRY (opcode 0x12) reading from the device gets data; the reply is cut to the
    // caller's buffer, so a 20-byte buffer gets 20 bytes.
    if (request.cdb[0] == 0x12 && request.direction == Direction::FromDevice) {
        std::uint8_t inquiry[36] = {0x00, 0x00, 0x05, 0x02, 31};
        std::memcpy(&inquiry[8], "ATA     Host System Disk 1.0 ", 28);
        const std::size_t n = std::min(request.data.size(), sizeof inquiry);
        std::memcpy(request.data.data(), inquiry, n);
        out.bytesTransferred = static_cast<std::uint32_t>(n);
        return out;
    }
    out.scsiStatus = emulator::kStatusCheckCondition;
    const auto sense = emulator::senseBytes(emulator::sense::kInvalidOpcode);
    std::copy(sense.begin(), sense.end(), out.sense.begin());
    // Every other command ends in CHECK CONDITION with invalid-opcode sense, reported up to the
    // length the request allows.
    out.senseLength = static_cast<std::uint8_t>(std::min<std::size_t>(request.senseLength, sense.size()));
    return out;
}

}  // namespace

std::string interfacePath(const HostUnit& unit)
{
    if (unit.foreign)
        return std::string("\\\\?\\scsi#disk&ven_ata&prod_host_system_disk#4&1f2e3d4c&0&000000#") + kDiskClass;
    char path[512];
    // Follows the USBSTOR instance id HostInterfaces builds, with '#' separators and the class
    // GUID appended; interfaceId is not lower-cased, and openPath matches only this exact text.
    std::snprintf(path, sizeof path, "\\\\?\\usbstor#%s&ven_corvane&prod_secure_drive&rev_1.00#%s&%u#%s",
                  unit.cdrom ? "cdrom" : "disk", unit.interfaceId.c_str(), unit.lun, unit.cdrom ? kCdromClass : kDiskClass);
    return path;
}

HostVolumes::Open* HostVolumes::find(OsHandle handle)
{
    auto it = _open.find(handle);
    return it == _open.end() ? nullptr : &it->second;
}

OsHandle HostVolumes::add(Open open)
{
    // Callers hold _mutex; handles count up from 0x100.
    const OsHandle handle = _next++;
    _open.emplace(handle, std::move(open));
    return handle;
}

OsHandle HostVolumes::open(char letter, std::uint32_t accessMask, std::uint32_t, std::uint32_t, int& osError)
{
    const auto view = _view.current();
    const HostUnit* unit = view->snapshot.byLetter(letter);
    if (!unit) {
        osError = oserr::kFileNotFound;
        return kInvalidHandle;
    }
    Open open;
    open.unit = *unit;
    // Any access right other than none counts as data access; an open with none can still query
    // the device number but can neither pass through nor dismount.
    open.dataAccess = accessMask != access::kNone;
    // The host's C: never takes a hold, so a later lock on it is refused.
    if (open.dataAccess && !unit->foreign) {
        open.hold = _view.store().holdVolume(unit->serial, unit->lun);
        if (!open.hold) {
            osError = oserr::kAccessDenied;  // locked by someone else
            return kInvalidHandle;
        }
    }
    // The mutex covers only the handle table; the view and store calls above run without it.
    std::lock_guard guard(_mutex);
    osError = 0;
    return add(std::move(open));
}

OsHandle HostVolumes::openPath(const std::string& path, std::uint32_t, std::uint32_t, int& osError)
{
    const auto view = _view.current();
    for (const auto& unit : view->snapshot.units) {
        // Interface handles take no hold and have no data access, so of the handle calls only
        // deviceNumber succeeds on them.
        if (interfacePath(unit) == path) {
            Open open;
            open.unit = unit;
            open.isInterface = true;
            std::lock_guard guard(_mutex);
            osError = 0;
            return add(std::move(open));
        }
    }
    osError = oserr::kFileNotFound;
    return kInvalidHandle;
}

void HostVolumes::close(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    _open.erase(handle);
}

int HostVolumes::lock(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    Open* open = find(handle);
    if (!open)
        return oserr::kInvalidHandle;
    // No hold means either C: (access denied) or one of ours opened without data access (invalid
    // function).
    if (!open->hold)
        return open->unit.foreign ? oserr::kAccessDenied : oserr::kInvalidFunction;
    // Locking twice succeeds without touching the hold again.
    if (open->locked)
        return 0;
    if (!open->hold->lock())
        return oserr::kAccessDenied;  // someone else holds the volume open
    open->locked = true;
    return 0;
}

int HostVolumes::unlock(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    Open* open = find(handle);
    if (!open)
        return oserr::kInvalidHandle;
    // A handle never locked, including one with no hold, gets kNotLocked, so the hold is always
    // present when unlock uses it.
    if (!open->locked)
        return kNotLocked;
    open->hold->unlock();
    open->locked = false;
    return 0;
}

int HostVolumes::dismount(OsHandle handle)
{
    std::lock_guard guard(_mutex);
    Open* open = find(handle);
    if (!open)
        return oserr::kInvalidHandle;
    if (!open->dataAccess)
        return oserr::kAccessDenied;
    // Nothing is cached above the stand-in drive, so there is nothing for a file system to let go of.
    return 0;
}

PassThroughOutcome HostVolumes::passThrough(OsHandle handle, const PassThroughRequest& request)
{
    PassThroughOutcome out;
    HostUnit unit;
    {
        std::lock_guard guard(_mutex);
        Open* open = find(handle);
        if (!open || open->isInterface) {
            out.osError = oserr::kInvalidHandle;
            return out;
        }
        // Pass-through needs data access and, like the storage stack's own check, an
        // administrator; anyone may open, lock and dismount a removable volume.
        if (!open->dataAccess || !_administrator) {
            out.osError = oserr::kAccessDenied;
            return out;
        }
        // The unit is copied so the command runs outside the mutex while other handles stay
        // usable.
        unit = open->unit;
    }
    if (unit.foreign)
        return foreignDisk(request);

    emulator::ScsiCommand command;
    // The CDB passed on is cdbLength bytes, clipped to the size of the request's CDB array.
    command.cdb = std::span(request.cdb.data(), std::min<std::size_t>(request.cdbLength, request.cdb.size()));
    command.direction = static_cast<emulator::DataDirection>(request.direction);
    command.data = request.data;
    command.lun = unit.lun;
    // The store finds the drive by serial and plug count, so a drive unplugged or plugged again
    // since the open reports Unplugged.
    const emulator::ScsiReply reply = _view.store().execute(unit.serial, unit.plugCount, command);
    switch (reply.transport) {
    case emulator::TransportFault::Unplugged: out.osError = oserr::kDeviceNotConnected; return out;
    case emulator::TransportFault::IoError: out.osError = oserr::kIoDevice; return out;
    case emulator::TransportFault::None: break;
    }
    out.scsiStatus = reply.status;
    out.bytesTransferred = reply.bytes;
    // Sense data is copied only for CHECK CONDITION, clipped to the caller's sense length.
    if (reply.status == emulator::kStatusCheckCondition) {
        const auto sense = emulator::senseBytes(reply.sense);
        std::copy(sense.begin(), sense.end(), out.sense.begin());
        out.senseLength = static_cast<std::uint8_t>(std::min<std::size_t>(request.senseLength, sense.size()));
    }
    return out;
}

int HostVolumes::deviceNumber(OsHandle handle, StorageDeviceNumber& out)
{
    std::lock_guard guard(_mutex);
    Open* open = find(handle);
    if (!open)
        return oserr::kInvalidHandle;
    out.deviceType = open->unit.cdrom ? kFileDeviceCdRom : kFileDeviceDisk;
    out.deviceNumber = open->unit.deviceNumber;
    // A disk volume is the disk's first partition; the disk interface itself is partition 0.
    out.partitionNumber = (open->isInterface || open->unit.cdrom) ? 0 : 1;
    return 0;
}

}  // namespace platform::emulated
