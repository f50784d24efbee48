#pragma once
#include <cstdint>
#include <memory>

#include "sdk/commands/TokenTable.h"
#include "sdk/core/DelayTimer.h"

// The process-wide state of the SDK. Unguarded: callers never run two operations at once.
struct SdkState {
    bool initialised = false;
    bool nonAdministrator = false;          // the SDK then reaches devices in HID mode
    std::unique_ptr<UDV_CTimer> timer;      // exists between UDV_InitAPI and UDV_CloseAPI
    TokenTable tableA;                      // generation 0
    TokenTable tableB;                      // generation 1
    TokenTable* currentTable = &tableA;     // every lookup by drive letter uses it
    std::int32_t currentGeneration = 0;     // not reset by UDV_InitAPI
};

SdkState& Sdk();

// Waits on the SDK's timer (or on a temporary one outside init/close).
void SdkWait(std::uint32_t ms);
