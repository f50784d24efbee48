#pragma once
#include <memory>

#include "platform/Platform.h"

namespace platform {

// The emulated host: drive letters, volumes, USB tree and clock over the stand-in drives
// kept in the emulator's state directory.
std::unique_ptr<Platform> makeEmulatedPlatform();

}  // namespace platform
