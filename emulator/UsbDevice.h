#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

// The drive's USB side as the host's hub driver meets it: descriptor requests, the switch into
// HID mode and the re-enumeration that follows it.
namespace emulator {

// How long, in host clock time, a drive is away from its port after switching into HID mode.
inline constexpr std::uint64_t kReenumerationMs = 6000;
// String reads in the sequence that switches the drive into HID mode.
inline constexpr std::uint8_t kSwitchReads = 6;

// Whether the drive shows on its port at `nowMs` (host clock): it does unless it is away
// re-enumerating. A deadline further away than one re-enumeration was set on another
// process's virtual clock and counts as passed.
bool onPort(const ControllerState& state, std::uint64_t nowMs);

// Answers a GET_DESCRIPTOR request (wValue: type << 8 | index) at `nowMs`: the whole
// descriptor (the host cuts it to the length it asked for), or nothing when the drive has no
// such descriptor or is away. In storage mode, reading string descriptors 5, 5, 6, 6, 5, 5 in a
// row switches the drive into HID mode; it then leaves its port for kReenumerationMs.
std::optional<std::vector<std::uint8_t>> answerDescriptor(const DeviceConfig& config, ControllerState& state,
                                                          std::uint16_t wValue, std::uint64_t nowMs);

}  // namespace emulator
