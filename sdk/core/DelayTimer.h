#pragma once
#include <cstdint>

// The SDK's means of pausing. Every wait between retries and every settling pause of the SDK
// is a wait on one of these; it goes through the platform clock, so a virtual clock makes
// the pauses free while keeping their lengths. Creating and destroying a timer costs nothing.
class UDV_CTimer {
public:
    UDV_CTimer() = default;
    virtual ~UDV_CTimer() = default;
    UDV_CTimer(const UDV_CTimer&) = delete;
    UDV_CTimer& operator=(const UDV_CTimer&) = delete;

    // Pauses the calling thread for `ms` milliseconds; 0 returns at once.
    void Wait(std::uint32_t ms) const;
};
