#pragma once
#include <cstdint>
#include <optional>

#include "platform/Handle.h"
#include "sdk/UDV_CDevice.h"

// Steps shared by the resize and the reset.

// A volume taken away from the file system for the length of a step, released at the latest
// when the object goes out of scope.
class HeldVolume {
public:
    explicit HeldVolume(UDV_CDevice& device) : _device(device) {}
    ~HeldVolume() { Release(0); }
    HeldVolume(const HeldVolume&) = delete;
    HeldVolume& operator=(const HeldVolume&) = delete;

    // AcquireVolume on the letter; 0 or 240..242.
    int Acquire(char driveLetter);
    // Releases the volume when one is held, then pauses `pauseMs`.
    void Release(std::uint32_t pauseMs);
    bool Held() const { return _handle != platform::kInvalidHandle; }
    platform::OsHandle Handle() const { return _handle; }

private:
    UDV_CDevice& _device;
    platform::OsHandle _handle = platform::kInvalidHandle;
};

// Aims the device at a held volume, unless the device is reached over HID.
void AimAt(UDV_CDevice& device, const HeldVolume& volume);
// Aims the device at a drive letter, unless it is reached over HID.
void AimAt(UDV_CDevice& device, char driveLetter);
// Lets a device settle: polls it over pass-through, or waits 4 s over HID.
void Settle(UDV_CDevice& device);
// Polls a pass-through device until ready (tries, interval), asking for the sense when asked.
void PollReady(UDV_CDevice& device, std::uint32_t tries, std::uint32_t intervalMs, bool wantSense);

// Keeps the result of a sequence whose failures do not stop it: a later success never hides
// an earlier failure.
class RecordedResult {
public:
    void Record(int result)
    {
        if (result != 0)
            _result = result;
    }
    int Value() const { return _result; }
    bool Failed() const { return _result != 0; }

private:
    int _result = 0;
};
