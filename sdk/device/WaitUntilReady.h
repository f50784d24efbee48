#pragma once
#include <cstdint>
#include <optional>

#include "sdk/core/Pauses.h"
#include "sdk/device/UDV_CDevice.h"

// How a poll went. Polled says nothing about whether the device became ready.
enum class ReadyPoll {
    Polled,
    NoSensePlace,  // the sense was asked for without a place for it; nothing was sent
    HidTarget,     // a device reached over HID is never polled
};

// Polls the device with TEST UNIT READY: tries + 1 commands, `intervalMs` apart, stopping
// early when it answers or when its sense key equals stopKey. With wantSense, a REQUEST
// SENSE after a last failing poll fills the caller's place.
ReadyPoll WaitUntilReady(UDV_CDevice& device, bool wantSense, std::uint8_t* sense, std::uint32_t senseSize,
                   std::uint32_t tries, std::uint32_t intervalMs, std::optional<std::uint8_t> stopKey);

// Polls a pass-through device until ready on the schedule, asking for the sense (into a place
// of its own) after a last failing poll when asked.
void PollReady(UDV_CDevice& device, pauses::Polling polling, bool wantSense);
