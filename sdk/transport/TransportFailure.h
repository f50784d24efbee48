#pragma once
#include "sdk/core/OwnFailures.h"

// The transports' own failures (sdk/core/OwnFailures.h has the whole numbering).
enum class TransportFailure : int {
    // SCSI pass-through.
    NoCommand = kOwnFailures + 0x100,  // no command block, or a data length without a buffer
    VolumeUnavailable,                 // the volume could not be opened, or the handle is not valid
    CommandTooLong,                    // a command block longer than 16 bytes
    BadDirection,                      // a direction other than 0, 1 and 2
    // HID exchange.
    HidBadReportMode,     // a report mode other than 1 and 2
    HidMutexNotMade,      // the device's exchange mutex could not be made
    HidMutexBusy,         // the mutex was not had within its wait
    HidNoMutex,           // no path to name the mutex after
    HidStatusOrTimeout,   // no attempt got through, or a status report of the wrong size
    HidDataOutShort,      // a data report was not written whole
    HidDataInLength,      // a data report from the device of the wrong size
    HidCommandShort,      // the command report was not written whole
    HidCaps,              // the collection's report sizes are unusable or unreadable
};
