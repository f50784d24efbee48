#pragma once
#include <cstdint>

#include "platform/Handle.h"
#include "sdk/core/DelayTimer.h"
#include "sdk/core/Pauses.h"

// What the exchanges of one command need besides the command: the collection's report mode,
// the device's exchange mutex (made by the first exchange, released and closed when the
// channel goes), the timer the exchange pauses on and how long it waits for each report.
class HidChannel {
public:
    HidChannel() = default;
    ~HidChannel();
    HidChannel(const HidChannel&) = delete;
    HidChannel& operator=(const HidChannel&) = delete;

    std::uint8_t reportMode = 0;
    platform::OsHandle mutex = platform::kInvalidHandle;
    UDV_CTimer timer;
    std::uint32_t replyWaitMs = pauses::kHidReplyWaitMs;
};

// Carries one vendor command block with its data phase in HID reports to the collection at
// `path` through the channel. direction: 0 data to the device, 1 data from the device
// (written to buffer), 2 no data.
// Results: 0 success; -1 the device answered with a failing status; 1 report mode not 1 or 2,
// or the mutex could not be created; 2 the mutex was not obtained within 30 s; 258 no status
// report within the reply wait; the codes below; any other positive value is an OS error
// from opening, writing or reading.
int HidExchange(HidChannel& channel, const char* path, const std::uint8_t* block, std::uint8_t direction,
                std::uint32_t length, std::uint8_t* buffer);

// Transport codes of the HID exchange.
inline constexpr int kHidDeviceRefused = -1;
inline constexpr int kHidBadModeOrMutex = 1;
inline constexpr int kHidMutexBusy = 2;
inline constexpr int kHidStatusTimeout = 258;
inline constexpr int kHidNoMutex = 0x7FFFFFF9;
inline constexpr int kHidStatusOrTimeout = 0x7FFFFFFA;
inline constexpr int kHidDataOutShort = 0x7FFFFFFB;
inline constexpr int kHidDataInLength = 0x7FFFFFFC;
inline constexpr int kHidCommandShort = 0x7FFFFFFD;
inline constexpr int kHidCaps = 0x7FFFFFFE;
