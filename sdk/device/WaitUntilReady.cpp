/*
 * Polls a pass-through device with TEST UNIT READY until it answers, a stop sense key appears or
 * the tries run out. After a final failure it can also collect REQUEST SENSE data. PollReady is
 * the fixed-schedule form, with its own 18-byte sense buffer and no stop key.
 */
#include "sdk/device/WaitUntilReady.h"

#include <cstring>

#include "sdk/commands/PageLayout.h"

ReadyPoll WaitUntilReady(UDV_CDevice& device, bool wantSense, std::uint8_t* sense, std::uint32_t senseSize,
                   std::uint32_t tries, std::uint32_t intervalMs, std::optional<std::uint8_t> stopKey)
{
    if (device.Kind() == kTargetHidPath)
        return ReadyPoll::HidTarget;
    if (wantSense && (sense == nullptr || senseSize == 0))
        return ReadyPoll::NoSensePlace;
    int last = 0;
    // With tries = 3, at most four commands are sent, with a wait after each failed one.
    for (std::uint32_t i = 0; i < tries + 1; ++i) {
        std::uint8_t buffer[32] = {};
        last = device.TestUnitReady(buffer);
        // The stop key is checked before the result, so a match breaks out at once. Sense is still
        // requested afterwards when that last reply failed.
        if (stopKey && buffer[page::kSenseKey] == *stopKey)
            break;
        if (last == 0)
            return ReadyPoll::Polled;
        device.timer.Wait(intervalMs);
    }
    if (last != 0 && wantSense)
        device.RequestSense(sense, senseSize, 0);
    return ReadyPoll::Polled;
}

void PollReady(UDV_CDevice& device, pauses::Polling polling, bool wantSense)
{
    std::uint8_t sense[18] = {};
    WaitUntilReady(device, wantSense, sense, sizeof sense, polling.tries, polling.intervalMs, std::nullopt);
}
