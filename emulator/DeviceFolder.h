#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

namespace emulator {

// The files of a device folder.
inline constexpr const char* kConfigFile = "config.json";
inline constexpr const char* kStateFile = "state.json";
inline constexpr const char* kImageFile = "flash.img";
inline constexpr const char* kJournalFile = "journal.jsonl";
inline constexpr const char* kLockFile = "lock";
// "volume-<lun>.lock": held shared by the programs that have the LUN's volume open, exclusive
// by one that has it locked.
std::string volumeLockName(std::uint8_t lun);

// A device as read from its folder.
struct DeviceRecord {
    DeviceConfig config;
    ControllerState state;
    std::string folder;
};

// A device folder whose files cannot be used as they are: the file at fault and why.
struct DeviceDamage {
    std::string serial;  // the folder's name
    std::string file;    // path of the file at fault
    std::string reason;
};

// "device SN1 is damaged: <file>: <reason>"
std::string describe(const DeviceDamage& damage);

// Reads a device folder and checks every field of its configuration and state, and that its
// flash image is there and holds the whole capacity. A device comes back only when all of it
// makes sense; else the damage, never a device with wrong values.
std::variant<DeviceRecord, DeviceDamage> loadDevice(const std::string& folder, const std::string& serial);

}  // namespace emulator
