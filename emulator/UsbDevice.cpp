/*
 * Answers descriptor requests for the emulated drive and follows the string reads that switch it
 * into HID mode. answerDescriptor checks the re-enumeration deadline through onPort, clears it
 * once the drive is back, and hands requests of types 1, 2 and 3 to the descriptor builders. Each
 * answered string read advances switchStep; completing the sequence sets hidMode and a fresh
 * deadline.
 */
#include "emulator/UsbDevice.h"

#include <algorithm>
#include <iterator>

#include "emulator/UsbIdentity.h"

namespace emulator {
namespace {

constexpr std::uint8_t kSwitchSequence[kSwitchReads] = {5, 5, 6, 6, 5, 5};
constexpr std::size_t kSwitchLength = kSwitchReads;

// The longest start of the switch sequence that the strings read so far (the first `step`
// of the sequence, then `index`) end with.
std::uint8_t nextStep(std::uint8_t step, std::uint8_t index)
{
    // read holds the matched prefix plus the new index; suffixes are tried longest first, so a
    // third 5 after 5, 5 keeps the step at 2 rather than dropping to 0.
    std::uint8_t read[kSwitchLength + 1];
    std::copy_n(kSwitchSequence, step, read);
    read[step] = index;
    const std::size_t count = std::size_t{step} + 1;
    for (std::size_t length = std::min(count, kSwitchLength); length > 0; --length)
        if (std::equal(read + count - length, read + count, kSwitchSequence))
            return static_cast<std::uint8_t>(length);
    return 0;
}

void noteStringRead(ControllerState& state, std::uint8_t index, std::uint64_t nowMs)
{
    // Once in HID mode, string reads no longer count.
    if (state.hidMode)
        return;
    state.switchStep = nextStep(state.switchStep, index);
    if (state.switchStep < kSwitchLength)
        return;
    state.switchStep = 0;
    state.hidMode = true;
    // 0 means "not away", so a switch at time 0 still leaves for a while.
    state.reenumeratingUntilMs = std::max<std::uint64_t>(nowMs + kReenumerationMs, 1);
}

}  // namespace

bool onPort(const ControllerState& state, std::uint64_t nowMs)
{
    const std::uint64_t until = state.reenumeratingUntilMs;
    // The last test catches a deadline from another clock: with nowMs 1000 and until 100000, the
    // gap exceeds 6000, so the drive counts as present.
    return until == 0 || nowMs >= until || until - nowMs > kReenumerationMs;
}

std::optional<std::vector<std::uint8_t>> answerDescriptor(const DeviceConfig& config, ControllerState& state,
                                                          std::uint16_t wValue, std::uint64_t nowMs)
{
    if (!onPort(state, nowMs))
        return std::nullopt;
    if (state.reenumeratingUntilMs != 0)
        state.reenumeratingUntilMs = 0;  // back: forget the deadline
    const auto type = static_cast<std::uint8_t>(wValue >> 8);
    const auto index = static_cast<std::uint8_t>(wValue);
    switch (type) {
    case 1: {
        const auto d = deviceDescriptor(config, state);
        return std::vector<std::uint8_t>(d.begin(), d.end());
    }
    case 2:
        // Only configuration index 0 exists.
        if (index != 0)
            return std::nullopt;
        return configurationDescriptor(state);
    case 3: {
        auto answer = stringDescriptor(config, state, index);
        if (answer)
            noteStringRead(state, index, nowMs);
        return answer;
    }
    default: return std::nullopt;
    }
}

}  // namespace emulator
