#pragma once
#include <memory>

#include "platform/Platform.h"

namespace platform {

// The emulated host over the stand-in drives in the emulator's state directory
// (UDV_EMULATOR_DIR, see emulator/StateDirectory.h), with the clock chosen by
// UDV_EMULATOR_CLOCK, the rights by UDV_EMULATOR_ADMIN and the system version by
// UDV_EMULATOR_OS_VERSION. Tests that want their own
// directory and clock build a platform::emulated::EmulatedHost directly.
std::unique_ptr<Platform> makeEmulatedPlatform();

}  // namespace platform
