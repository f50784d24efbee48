#pragma once
#include <cstdint>

#include "platform/Handle.h"
#include "platform/OsError.h"
#include "sdk/core/DelayTimer.h"
#include "sdk/core/Pauses.h"
#include "sdk/transport/TransportFailure.h"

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
// Results: 0 success; kHidDeviceRefused when the device answered with a failing status;
// kHidStatusTimeout when no status report came within the reply wait; a TransportFailure
// (HID ones); any other positive value is an OS error from opening, writing or reading.
int HidExchange(HidChannel& channel, const char* path, const std::uint8_t* block, std::uint8_t direction,
                std::uint32_t length, std::uint8_t* buffer);

inline constexpr int kHidDeviceRefused = -1;
inline constexpr int kHidStatusTimeout = platform::oserr::kWaitTimeout;
