/*
 * With a ScopedPlatform installing the fake, UDV_CTimer::Wait advances the virtual clock, and
 * waits from separate timers add up: 0 + 4000 + 1000 = 5000 ms.
 */
#include <gtest/gtest.h>

#include "platform/fake/RecordingPlatform.h"
#include "sdk/core/DelayTimer.h"

namespace {

TEST(DelayTimer, WaitsOnTheProcessClock)
{
    platform::fake::RecordingPlatform fake;
    platform::ScopedPlatform scoped(fake);
    {
        UDV_CTimer timer;
        timer.Wait(0);
        timer.Wait(4000);
        UDV_CTimer other;
        other.Wait(1000);
    }
    EXPECT_EQ(fake.virtualClock.nowMs(), 5000u);
}

}  // namespace
