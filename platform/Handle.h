#pragma once
#include <cstdint>

namespace platform {
// An opaque handle handed out by a backend (volume, HID device, mutex). Only the backend
// that issued it can interpret it; kInvalidHandle is never a valid handle.
using OsHandle = std::intptr_t;
inline constexpr OsHandle kInvalidHandle = -1;
}  // namespace platform
