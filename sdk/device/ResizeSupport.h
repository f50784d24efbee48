#pragma once
#include <cstdint>
#include <optional>

#include "platform/Handle.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/device/VolumeAccess.h"

// Steps shared by the resize and the reset.

// A volume taken away from the file system for the length of a step, released at the latest
// when the object goes out of scope.
class HeldVolume {
public:
    explicit HeldVolume(UDV_CDevice& device) : _device(device) {}
    ~HeldVolume() { Release(0); }
    HeldVolume(const HeldVolume&) = delete;
    HeldVolume& operator=(const HeldVolume&) = delete;

    // AcquireVolume on the letter.
    VolumeStep Acquire(char driveLetter);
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

// Keeps the result of a sequence whose failures do not stop it: the first failure, which
// neither a later success nor a later failure (often its consequence) replaces.
class RecordedResult {
public:
    // Returns `result`, so a step can be recorded and tested at once.
    int Record(int result)
    {
        if (result != 0 && _result == 0)
            _result = result;
        return result;
    }
    int Value() const { return _result; }
    bool Failed() const { return _result != 0; }

private:
    int _result = 0;
};

// The default password that a resize (of a shared device) or a mode-1 reset puts on the
// device for a while. Once its write has been sent it is taken away again on every way out:
// unless the operation has removed it itself (Removed), the object aims the device at the
// drive letter when it goes (volumes are released by then), reads the state and removes a
// password it finds (or cannot rule out). Declare it after the device object and before
// any HeldVolume.
class TemporaryPassword {
public:
    // `length`: the bytes of the default password sent (a resize sends its terminator too).
    TemporaryPassword(UDV_CDevice& device, char driveLetter, std::uint32_t length)
        : _device(device), _letter(driveLetter), _length(length)
    {
    }
    ~TemporaryPassword();
    TemporaryPassword(const TemporaryPassword&) = delete;
    TemporaryPassword& operator=(const TemporaryPassword&) = delete;

    // Sets the default password on a device without one; the command's result.
    int Write();
    // Removes it (proving it as the old password); the command's result.
    int Remove();
    // The operation has taken it away itself.
    void Removed() { _pending = false; }

private:
    UDV_CDevice& _device;
    char _letter;
    std::uint32_t _length;
    bool _pending = false;
};
