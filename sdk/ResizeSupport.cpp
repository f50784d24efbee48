/*
 * Helpers that hold a volume, aim a device and wait for it, each choosing by whether the device is
 * reached over HID.
 */
#include "sdk/ResizeSupport.h"

#include "sdk/SdkState.h"
#include "sdk/VolumeAccess.h"
#include "sdk/WaitUntilReady.h"

int HeldVolume::Acquire(char driveLetter)
{
    // Lets go of any volume already held before taking another.
    Release(0);
    return AcquireVolume(_device, driveLetter, _handle);
}

void HeldVolume::Release(std::uint32_t pauseMs)
{
    // With nothing held there is no pause either.
    if (!Held())
        return;
    ReleaseVolume(_device, _handle);
    SdkWait(pauseMs);
}

void AimAt(UDV_CDevice& device, const HeldVolume& volume)
{
    if (device.Kind() != kTargetHidPath && volume.Held())
        device.SetTarget(0, volume.Handle());
}

void AimAt(UDV_CDevice& device, char driveLetter)
{
    if (device.Kind() != kTargetHidPath)
        device.SetTarget(driveLetter, kNullHandle);
}

void Settle(UDV_CDevice& device)
{
    // Over HID a fixed 4 s wait; otherwise up to 30 polls 300 ms apart.
    if (device.Kind() == kTargetHidPath)
        SdkWait(4000);
    else
        WaitUntilReady(device, false, nullptr, 0, 30, 300, std::nullopt);
}

void PollReady(UDV_CDevice& device, std::uint32_t tries, std::uint32_t intervalMs, bool wantSense)
{
    std::uint8_t sense[18] = {};
    WaitUntilReady(device, wantSense, sense, sizeof sense, tries, intervalMs, std::nullopt);
}
