#pragma once
#include "platform/Handle.h"
#include "sdk/device/UDV_CDevice.h"

// How taking a volume away from the file system, or giving it back, went.
enum class VolumeStep {
    Done,
    OpenFailed,
    LockFailed,
    DismountFailed,
    UnlockFailed,
};

// Opens, locks (six attempts, 1 s apart) and dismounts (four attempts) the letter's volume.
// Done and the handle, or OpenFailed, LockFailed or DismountFailed with nothing left open.
VolumeStep AcquireVolume(UDV_CDevice& device, char driveLetter, platform::OsHandle& handle);
// Unlocks (six attempts, 1 s apart) and closes the volume; the handle becomes invalid.
// Done, or UnlockFailed when no unlock succeeded.
VolumeStep ReleaseVolume(UDV_CDevice& device, platform::OsHandle& handle);
