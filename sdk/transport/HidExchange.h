#pragma once
#include <cstdint>

class CommandRequest;

// Carries one vendor command block with its data phase in HID reports to the collection at
// `path`, using the request's report mode, mutex, timer and reply wait. direction: 0 data to
// the device, 1 data from the device (written to buffer), 2 no data.
// Results: 0 success; -1 the device answered with a failing status; 1 report mode not 1 or 2,
// or the mutex could not be created; 2 the mutex was not obtained within 30 s; 258 no status
// report within the reply wait; the codes below; any other positive value is an OS error
// from opening, writing or reading.
int HidExchange(CommandRequest& request, const char* path, const std::uint8_t* block, std::uint8_t direction,
                std::uint32_t length, std::uint8_t* buffer);

// Transport codes of the HID exchange.
inline constexpr int kHidDeviceRefused = -1;
inline constexpr int kHidBadModeOrMutex = 1;
inline constexpr int kHidMutexBusy = 2;
inline constexpr int kHidStatusTimeout = 258;
inline constexpr int kHidNoMutex = 0x7FFFFFF9;
inline constexpr int kHidStatusOrTimeout = 0x7FFFFFFA;
inline constexpr int kHidDataOutShort = 0x7FFFFFFB;
inline constexpr int kHidDataInLength = 0x7FFFFFFC;
inline constexpr int kHidCommandShort = 0x7FFFFFFD;
inline constexpr int kHidCaps = 0x7FFFFFFE;
