/*
 * Keeps the one process-wide SDK state in a function-local static created on first use, and routes
 * waits through its timer when one exists.
 */
#include "sdk/device/SdkState.h"

SdkState& Sdk()
{
    static SdkState state;
    return state;
}

void SdkWait(std::uint32_t ms)
{
    if (Sdk().timer)
        Sdk().timer->Wait(ms);
    else
        UDV_CTimer().Wait(ms);
}
