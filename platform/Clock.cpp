/*
 * Provides real time through the steady and system clocks, and virtual time through two counters
 * that atomic_ref updates.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {

std::uint64_t RealClock::nowMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::pause(std::uint32_t ms)
{
    if (ms != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t RealClock::wallSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t RealClock::wallMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

VirtualClock::VirtualClock(std::int64_t epochSeconds) : _epochSeconds(epochSeconds) {}

std::uint64_t VirtualClock::nowMs()
{
    // atomic_ref lets concurrent pauses and reads share the plain field without a mutex.
    return std::atomic_ref<std::uint64_t>(_nowMs).load();
}

void VirtualClock::pause(std::uint32_t ms)
{
    advance(ms);
}

void VirtualClock::advance(std::uint64_t ms)
{
    std::atomic_ref<std::uint64_t>(_nowMs).fetch_add(ms);
}

std::int64_t VirtualClock::wallSeconds()
{
    // Fixed epoch plus whole virtual seconds: after advance(2500) this gives epoch + 2.
    return _epochSeconds + static_cast<std::int64_t>(nowMs() / 1000);
}

std::int64_t VirtualClock::wallMicroseconds()
{
    const std::uint64_t reads = std::atomic_ref<std::uint64_t>(_microsecondReads).fetch_add(1);
    // Adding the earlier read count keeps reads distinct within one millisecond: at nowMs 5, the
    // first two reads give epoch·10⁶ + 5000 and + 5001.
    return _epochSeconds * 1'000'000 + static_cast<std::int64_t>(nowMs() * 1000 + reads);
}

}  // namespace platform
