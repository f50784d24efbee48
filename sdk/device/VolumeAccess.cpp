/*
 * Takes a drive's volume away from the file system by opening, locking and dismounting it, and
 * gives it back by unlocking and closing it. Each lock, dismount and unlock is retried with an SDK
 * wait between attempts. Every failure path leaves the handle invalid with nothing open, so the
 * caller never has to close anything after a failure.
 */
#include "sdk/device/VolumeAccess.h"

#include "sdk/core/Pauses.h"
#include "sdk/device/SdkState.h"

namespace {

template <class Step>
bool retry(int attempts, Step&& step)
{
    // The pause follows every failed attempt, the last one included, so six failed lock attempts
    // cost six pauses.
    for (int i = 0; i < attempts; ++i) {
        if (step())
            return true;
        SdkWait(pauses::kVolumeRetryMs);
    }
    return false;
}

}  // namespace

VolumeStep AcquireVolume(UDV_CDevice& device, char driveLetter, platform::OsHandle& handle)
{
    handle = device.OpenVolume(driveLetter);
    if (handle == platform::kInvalidHandle)
        return VolumeStep::OpenFailed;
    if (!retry(6, [&] { return device.LockVolume(handle); })) {
        device.CloseVolume(handle);
        handle = platform::kInvalidHandle;
        return VolumeStep::LockFailed;
    }
    if (!retry(4, [&] { return device.DismountVolume(handle); })) {
        device.CloseVolume(handle);
        handle = platform::kInvalidHandle;
        return VolumeStep::DismountFailed;
    }
    return VolumeStep::Done;
}

VolumeStep ReleaseVolume(UDV_CDevice& device, platform::OsHandle& handle)
{
    // The handle is closed and invalidated even when every unlock attempt fails.
    const bool unlocked = retry(6, [&] { return device.UnlockVolume(handle); });
    device.CloseVolume(handle);
    handle = platform::kInvalidHandle;
    return unlocked ? VolumeStep::Done : VolumeStep::UnlockFailed;
}
