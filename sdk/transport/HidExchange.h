#pragma once
#include <cstdint>

class CommandRequest;

// Carries one vendor command block with its data phase in HID reports to the collection at
// `path`, using the request's report mode, mutex, timer and reply wait. Returns the HID
// transport result: 0 success, -1 the device answered with a failing status, positive for
// an OS error or one of the exchange's own codes.
int HidExchange(CommandRequest& request, const char* path, const std::uint8_t* block, std::uint8_t direction,
                std::uint32_t length, std::uint8_t* buffer);

// Transport codes of the HID exchange.
inline constexpr int kHidNoMutex = 0x7FFFFFF9;
inline constexpr int kHidStatusOrTimeout = 0x7FFFFFFA;
inline constexpr int kHidDataOutShort = 0x7FFFFFFB;
inline constexpr int kHidDataInLength = 0x7FFFFFFC;
inline constexpr int kHidCommandShort = 0x7FFFFFFD;
inline constexpr int kHidCaps = 0x7FFFFFFE;
