#pragma once
#include <string>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

namespace emulator {

// Empty when the state is one the controller and the host can leave behind for this device;
// else what is wrong, in words fit for the user. Checked whenever a state is read, so that a
// damaged file is never taken for a drive with odd values.
std::string stateProblem(const DeviceConfig& config, const ControllerState& state);

}  // namespace emulator
