/*
 * Names the security state and result bytes the controller returns. Two distinct states, 0xA0 and
 * 0xA3, both mean no password is set, which HasNoPassword tests.
 */
#pragma once
#include <cstdint>

// The controller's security state and result bytes.
inline constexpr std::uint8_t kStateNoPassword = 0xA0;
inline constexpr std::uint8_t kStateLocked = 0xA1;
inline constexpr std::uint8_t kStateOpen = 0xA2;
inline constexpr std::uint8_t kStateNoPassword2 = 0xA3;
inline constexpr std::uint8_t kResultWrongPassword = 0xB0;
inline constexpr std::uint8_t kResultHardware = 0xC0;

inline bool HasNoPassword(std::uint8_t state)
{
    return state == kStateNoPassword || state == kStateNoPassword2;
}
