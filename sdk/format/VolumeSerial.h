#pragma once
#include "sdk/format/BootSector.h"

namespace fat {

// Reseeds the C library generator with the platform clock's current time, to the
// microsecond, and draws the four serial number values, each scaled from the generator's
// range onto 0..255.
VolumeSerial DrawVolumeSerial();

}  // namespace fat
