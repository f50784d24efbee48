#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "sdk/core/Pauses.h"

// Keeps the SDK operations on one device apart, across threads and processes: a named
// mutex per drive letter, and a device is held by holding all of its letters. Operations
// take the letters of the device's token record in alphabetical order (so two of them never
// wait on each other crosswise) and keep them until they return; a listing takes one
// letter at a time while it asks that drive. A thread may take a letter it already holds:
// it then only counts (a listing inside an operation does not wait on the operation).
class DeviceLock {
public:
    // How long an operation waits for another one on the same device before it gives up.
    static constexpr std::uint32_t kWaitMs = pauses::kDeviceLockWaitMs;

    DeviceLock() = default;
    ~DeviceLock() { Release(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the letters among `letters` (others are ignored; case does not matter) on top of
    // what this object holds. true, or false when one could not be had within kWaitMs (or
    // its mutex not be made): nothing of this call is held then.
    bool Acquire(const char* letters, std::size_t count);
    bool Acquire(char letter) { return Acquire(&letter, 1); }
    // Gives back everything this object holds. Harmless when it holds nothing.
    void Release();

    // The name of a letter's mutex.
    static std::string MutexName(char letter);

private:
    std::vector<char> _held;  // in the order taken
};
