#pragma once
#include "sdk/core/OwnFailures.h"

// The formatter's own failures (sdk/core/OwnFailures.h has the whole numbering).
enum class FormatFailure : int {
    NoAllocationUnit = kOwnFailures + 0x300,  // a FAT32 layout, and the RD page gives no allocation unit
    VolumeTooSmall,                           // the LUN is too small for its layout
};
