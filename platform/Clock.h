#pragma once
#include <cstdint>

namespace platform {

// Time as the SDK and the emulated devices see it. Every pause of the system goes through
// a Clock, so that a virtual clock can run a flow with minutes of fixed pauses at once.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale with an arbitrary origin. Never blocks.
    virtual std::uint64_t nowMs() = 0;
    // Blocks the caller for `ms` milliseconds. A virtual clock advances its time by `ms`
    // and returns at once. A pause of 0 returns at once.
    virtual void pause(std::uint32_t ms) = 0;
    // Seconds since the Unix epoch (for seeds and time stamps). A virtual clock starts at a
    // fixed epoch and moves with its pauses, so runs are repeatable.
    virtual std::int64_t wallSeconds() = 0;
    // Microseconds since the Unix epoch, for seeds that must differ between two moments of
    // the same second. On a virtual clock every read moves it one microsecond on, so two
    // reads never give the same value and runs stay repeatable.
    virtual std::int64_t wallMicroseconds() = 0;
};

// Real time: steady_clock and sleep_for.
class RealClock final : public Clock {
public:
    std::uint64_t nowMs() override;
    void pause(std::uint32_t ms) override;
    std::int64_t wallSeconds() override;
    std::int64_t wallMicroseconds() override;
};

// Virtual time: pauses add to a counter instead of sleeping. Thread-safe.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t epochSeconds = 1'767'225'600 /* 2026-01-01 */);
    std::uint64_t nowMs() override;
    void pause(std::uint32_t ms) override;
    std::int64_t wallSeconds() override;
    std::int64_t wallMicroseconds() override;
    // Moves time forward without a caller pausing (tests, emulated re-enumeration).
    void advance(std::uint64_t ms);

private:
    std::int64_t _epochSeconds;
    alignas(8) std::uint64_t _nowMs = 0;
    alignas(8) std::uint64_t _microsecondReads = 0;
};

}  // namespace platform
