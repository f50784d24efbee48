/*
 * Pauses through the platform clock, skipping it for zero milliseconds.
 */
#include "sdk/core/DelayTimer.h"

#include "platform/Platform.h"

void UDV_CTimer::Wait(std::uint32_t ms) const
{
    if (ms != 0)
        platform::current().clock().pause(ms);
}
