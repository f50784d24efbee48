#pragma once
#include "sdk/commands/CDevString.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/commands/DelayTimer.h"
#include "sdk/commands/TokenTable.h"

// The device object every SDK operation builds for itself: a command object aimed at the
// device, its identification texts, its token record copy and its own timer. Nothing of it
// survives the operation.
class UDV_CDevice : public CSCSICommander {
public:
    UDV_CDevice() = default;

    CDevString strings;
    bool administrator = false;
    bool deviceFlag = false;  // selects how the formatter clears the FATs
    TokenRecord record;
    UDV_CTimer timer;
};
