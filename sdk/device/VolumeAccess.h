#pragma once
#include "platform/Handle.h"
#include "sdk/device/UDV_CDevice.h"

// Internal results of taking a volume away from the file system; operations report them as 50.
inline constexpr int kVolumeOpenFailed = 240;
inline constexpr int kVolumeLockFailed = 241;
inline constexpr int kVolumeDismountFailed = 242;
inline constexpr int kVolumeUnlockFailed = 243;

// Opens, locks (six attempts, 1 s apart) and dismounts (four attempts) the letter's volume.
// 0 and the handle, or 240 / 241 / 242 with nothing left open.
int AcquireVolume(UDV_CDevice& device, char driveLetter, platform::OsHandle& handle);
// Unlocks (six attempts, 1 s apart) and closes the volume; the handle becomes invalid.
// 0, or 243 when no unlock succeeded.
int ReleaseVolume(UDV_CDevice& device, platform::OsHandle& handle);

// 240..242 become 50; every other result passes unchanged.
int MapVolumeResult(int result);
