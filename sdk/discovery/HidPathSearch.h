#pragma once
#include <cstddef>
#include <cstdint>

// Looks for the HID collection of the device with these ids whose serial number string
// begins with `serial` (low bytes, exact), up to 20 times a second apart. Writes its path
// (terminated, at most pathSize - 1 bytes) to `path`. 0 found; 1 no serial or no output;
// 2 the list of HID interfaces is unavailable; 3 not found.
int FindHidPath(std::uint16_t productId, std::uint16_t vendorId, const char* serial, char* path,
                std::size_t pathSize);
