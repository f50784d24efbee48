#include "sdk/device/VolumeAccess.h"

#include "sdk/core/Pauses.h"
#include "sdk/device/SdkState.h"
#include "sdk/udv.h"

namespace {

template <class Step>
bool retry(int attempts, Step&& step)
{
    for (int i = 0; i < attempts; ++i) {
        if (step())
            return true;
        SdkWait(pauses::kVolumeRetryMs);
    }
    return false;
}

}  // namespace

int AcquireVolume(UDV_CDevice& device, char driveLetter, platform::OsHandle& handle)
{
    handle = device.OpenVolume(driveLetter);
    if (handle == platform::kInvalidHandle)
        return kVolumeOpenFailed;
    if (!retry(6, [&] { return device.LockVolume(handle); })) {
        device.CloseVolume(handle);
        handle = platform::kInvalidHandle;
        return kVolumeLockFailed;
    }
    if (!retry(4, [&] { return device.DismountVolume(handle); })) {
        device.CloseVolume(handle);
        handle = platform::kInvalidHandle;
        return kVolumeDismountFailed;
    }
    return 0;
}

int ReleaseVolume(UDV_CDevice& device, platform::OsHandle& handle)
{
    const bool unlocked = retry(6, [&] { return device.UnlockVolume(handle); });
    device.CloseVolume(handle);
    handle = platform::kInvalidHandle;
    return unlocked ? 0 : kVolumeUnlockFailed;
}

int MapVolumeResult(int result)
{
    if (result >= kVolumeOpenFailed && result <= kVolumeDismountFailed)
        return UDV_ERR_DEVICE_IN_USE;
    return result;
}
