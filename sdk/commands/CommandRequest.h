#pragma once
#include <cstdint>

#include "sdk/commands/DeviceTarget.h"
#include "sdk/transport/HidExchange.h"

inline constexpr std::size_t kCommandBlockSize = 12;

// Carries one vendor command to a transport. Built on the stack by a command operation,
// given a copy of the command object's target, and destroyed when the command returns.
class CommandRequest {
public:
    CommandRequest() = default;
    CommandRequest(const CommandRequest&) = delete;
    CommandRequest& operator=(const CommandRequest&) = delete;

    // Sends the 12-byte block with its data phase to the copied target.
    // direction: 0 to the device, 1 from the device, 2 no data. timeoutSeconds applies to
    // pass-through only. Returns the transport's result (sdk/core/OwnFailures.h), or
    // ReservedTarget or NoTarget when the target kind is not one a transport takes.
    int Send(const std::uint8_t* block, std::uint8_t direction, std::uint8_t* buffer, std::uint32_t length,
             std::uint32_t timeoutSeconds);

    DeviceTarget target;  // copied from the command object
    HidChannel hid;       // the HID exchange's mutex, timer and reply wait
};
