#include "platform/emulated/HostDrives.h"

#include "platform/OsError.h"
#include "platform/emulated/FatProbe.h"
#include "platform/emulated/NtfsProbe.h"

namespace platform::emulated {

std::uint32_t HostDrives::logicalDrives()
{
    std::uint32_t bits = 0;
    const auto view = _view.current();
    for (const auto& u : view->snapshot.units)
        if (u.letter >= 'A' && u.letter <= 'Z')
            bits |= 1u << (u.letter - 'A');
    return bits;
}

DriveType HostDrives::driveType(char letter)
{
    const auto view = _view.current();
    const HostUnit* u = view->snapshot.byLetter(letter);
    if (!u)
        return DriveType::NoRootDir;
    if (u->foreign)
        return DriveType::Fixed;
    return u->cdrom ? DriveType::CdRom : DriveType::Removable;
}

int HostDrives::diskFreeSpace(char letter, DiskSpace& out)
{
    const auto view = _view.current();
    const HostUnit* u = view->snapshot.byLetter(letter);
    if (!u)
        return oserr::kPathNotFound;
    if (u->foreign) {
        // The host's own system disk: some hundred gigabytes, half of them free.
        out = DiskSpace{8, 512, 13'107'200, 26'214'400};
        return 0;
    }
    const std::string serial = u->serial;
    const std::uint8_t lun = u->lun;
    // A read that fails shows as kNotReady from the probes; this records whether the reason was an
    // out-of-range offset, in which case it becomes kUnrecognizedVolume.
    int unreadable = oserr::kNotReady;
    auto read = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
        switch (_view.store().readLun(serial, lun, offset, bytes)) {
        case emulator::LunRead::Ok: return true;
        case emulator::LunRead::OutOfRange: unreadable = oserr::kUnrecognizedVolume; return false;
        default: return false;
        }
    };
    DiskSpace space;
    int result = probeFat(read, space);
    // NTFS is tried only when the volume is readable but not FAT.
    if (result == oserr::kUnrecognizedVolume)
        result = probeNtfs(read, space);
    if (result == oserr::kNotReady)
        return unreadable;
    if (result == 0)
        out = space;
    return result;
}

std::string HostDrives::mountPath(char letter)
{
    DiskSpace space;
    // The path is the letter and a colon, such as "E:", only when the volume has a recognised file
    // system; otherwise it is empty.
    if (diskFreeSpace(letter, space) != 0)
        return {};
    return std::string(1, normalLetter(letter)) + ":";
}

}  // namespace platform::emulated
