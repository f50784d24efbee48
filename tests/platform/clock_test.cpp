/*
 * Checks both clocks: the virtual clock starts its wall time at the constructor's seconds and
 * moves only on pause or advance, while the real clock truly waits. Both report milliseconds, wall
 * seconds and wall microseconds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Clock.h"

namespace {

TEST(VirtualClock, PausesAdvanceTimeWithoutSleeping)
{
    platform::VirtualClock clock(1000);
    const auto start = std::chrono::steady_clock::now();
    clock.pause(0);
    EXPECT_EQ(clock.nowMs(), 0u);
    clock.pause(1500);
    clock.pause(1500);
    clock.advance(1000);
    // 1500 + 1500 + 1000 = 4000 ms, and those 4 seconds added to the start of 1000 give 1004.
    EXPECT_EQ(clock.nowMs(), 4000u);
    EXPECT_EQ(clock.wallSeconds(), 1004);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(VirtualClock, MicrosecondsFollowThePausesAndNeverRepeat)
{
    platform::VirtualClock clock(1000);
    const auto first = clock.wallMicroseconds();
    const auto second = clock.wallMicroseconds();
    EXPECT_GE(first, 1'000'000'000);
    EXPECT_GT(second, first) << "two formats in one instant must not draw the same volume serial";
    clock.pause(5);
    EXPECT_GE(clock.wallMicroseconds(), first + 5000);
}

TEST(RealClock, MovesForwardAndPausesAtLeastTheirLength)
{
    platform::RealClock clock;
    const auto before = clock.nowMs();
    clock.pause(0);
    clock.pause(20);
    EXPECT_GE(clock.nowMs() - before, 20u);
    EXPECT_GT(clock.wallSeconds(), 1'700'000'000);
    // The integer division drops the sub-second part, and the two reads may fall on either side of
    // a second, so a tolerance of 1.0 is allowed.
    EXPECT_NEAR(static_cast<double>(clock.wallMicroseconds() / 1'000'000), static_cast<double>(clock.wallSeconds()), 1.0);
}

}  // namespace
