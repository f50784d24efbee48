#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

// The controller's three information pages, each built in one place. A page is 528 bytes
// over pass-through (512 over HID: the same page cut short).
namespace emulator {

inline constexpr std::size_t kPageBytes = 528;
using Page = std::array<std::uint8_t, kPageBytes>;

// Identity page (selector 00 00 00 00): identification, counter, hint, and the LUN the
// page was read through.
Page identityPage(const DeviceConfig& config, const ControllerState& state, std::uint8_t lun);
// INFO page (selector "INFO"): device type code and the size values.
Page infoPage(const DeviceConfig& config, const ControllerState& state);
// RD page (selector "RD" 00 00): unit size, flash layout, flags.
Page rdPage(const DeviceConfig& config);

// Empty when the RD format of the configuration can describe its flash; else why not.
std::string rdLayoutProblem(const DeviceConfig& config);

}  // namespace emulator
