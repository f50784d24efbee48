#pragma once
#include <cstdint>
#include <optional>

#include "sdk/core/Pauses.h"
#include "sdk/device/UDV_CDevice.h"

// Polls the device with TEST UNIT READY: tries + 1 commands, `intervalMs` apart, stopping
// early when it answers or when its sense key equals stopKey. With wantSense, a REQUEST
// SENSE after a last failing poll fills the caller's place. HID targets are never polled (2);
// 1 for a missing sense place; otherwise 0, whether or not the device became ready.
int WaitUntilReady(UDV_CDevice& device, bool wantSense, std::uint8_t* sense, std::uint32_t senseSize,
                   std::uint32_t tries, std::uint32_t intervalMs, std::optional<std::uint8_t> stopKey);

// Polls a pass-through device until ready on the schedule, asking for the sense (into a place
// of its own) after a last failing poll when asked.
void PollReady(UDV_CDevice& device, pauses::Polling polling, bool wantSense);
