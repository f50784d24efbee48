#include "sdk/device/ResizeSupport.h"

#include "sdk/commands/SecurityStates.h"
#include "sdk/device/DefaultPassword.h"

#include "sdk/device/SdkState.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/device/WaitUntilReady.h"

VolumeStep HeldVolume::Acquire(char driveLetter)
{
    Release(0);
    return AcquireVolume(_device, driveLetter, _handle);
}

void HeldVolume::Release(std::uint32_t pauseMs)
{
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
    if (device.Kind() == kTargetHidPath)
        SdkWait(pauses::kHidSettleMs);
    else
        PollReady(device, pauses::kReadyPoll, false);
}

int TemporaryPassword::Write()
{
    // Armed before the command: a write that reports a failure may still have reached the device.
    _pending = true;
    return _device.WritePasswordAndHint(nullptr, 0, kDefaultPassword, _length, nullptr, 0, false);
}

int TemporaryPassword::Remove()
{
    return _device.WritePasswordAndHint(kDefaultPassword, _length, nullptr, 0, nullptr, 0, false);
}

TemporaryPassword::~TemporaryPassword()
{
    if (!_pending)
        return;
    try {
        AimAt(_device, _letter);
        std::uint8_t state = 0, reply = 0;
        if (_device.ReadSecurityStatus(&state, &reply) != 0 || !HasNoPassword(state))
            Remove();  // nothing more can be done when this fails too
    } catch (...) {
        // Out of memory on the way out: the operation's own result already reports a failure.
    }
}
