#pragma once
#include <cstdint>
#include <cstring>

// The password a device reset writes where the device needs one, and that a resize sets for
// a moment on a shared device. A build setting (UDV_DEFAULT_PASSWORD), shared with the
// application's reset flow. Never traced.
#ifndef UDV_DEFAULT_PASSWORD
#define UDV_DEFAULT_PASSWORD "9748"
#endif

inline constexpr char kDefaultPassword[] = UDV_DEFAULT_PASSWORD;
// Its characters; a resize sends the terminating zero byte too (the same 512-byte block).
inline constexpr std::uint32_t kDefaultPasswordLength = sizeof(kDefaultPassword) - 1;
inline constexpr std::uint32_t kDefaultPasswordWithTerminator = sizeof(kDefaultPassword);
