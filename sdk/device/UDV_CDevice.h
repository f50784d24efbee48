#pragma once
#include "sdk/commands/CDevString.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/TokenTable.h"
#include "sdk/core/DelayTimer.h"
#include "sdk/device/DeviceLock.h"

// The device object every SDK operation builds for itself: a command object aimed at the
// device, its identification texts, its token record copy and its own timer. Nothing of it
// survives the operation. It holds the device (its drive letters' lock) from the moment it
// takes the device's token record until it is destroyed, after everything it sent.
class UDV_CDevice : public CSCSICommander {
public:
    UDV_CDevice() = default;

    DeviceLock lock;

    CDevString strings;
    bool administrator = false;
    bool deviceFlag = false;  // selects how the formatter clears the FATs
    TokenRecord record;
    UDV_CTimer timer;
};
