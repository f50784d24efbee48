#pragma once
#include <string>

namespace emulator {

// Where the emulated host keeps its drives: $UDV_EMULATOR_DIR, else
// $XDG_STATE_HOME/corvane-lock, else ~/.local/state/corvane-lock.
std::string defaultStateDirectory();

}  // namespace emulator
