#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "emulator/FaultPlan.h"

namespace emulator {

inline constexpr std::uint8_t kStateNoPassword = 0xA0;
inline constexpr std::uint8_t kStateLocked = 0xA1;
inline constexpr std::uint8_t kStateOpen = 0xA2;
inline constexpr std::uint8_t kStateNoPasswordAlt = 0xA3;
inline constexpr std::uint8_t kResultOk = 0x00;
inline constexpr std::uint8_t kResultWrongPassword = 0xB0;
inline constexpr std::uint8_t kResultHardware = 0xC0;
inline constexpr std::size_t kHintBytes = 32;
// Wrong passwords in a row after which the controller judges no password until a reset.
inline constexpr std::uint8_t kMaxWrongPasswords = 6;

// What the controller remembers between commands, and how the host sees the device
// (plugged, drive letters). Written atomically after every command that changes it.
struct ControllerState {
    std::uint8_t security = kStateNoPassword;  // security state byte
    std::uint8_t result = kResultOk;           // result byte of the last security command
    std::uint8_t failCount = 0;                // wrong passwords in a row (hosts may only raise it)
    std::string passwordHash;                  // crypto_pwhash string; empty without a password
    std::array<std::uint8_t, kHintBytes> hint{};
    std::uint32_t publicSectors = 0;           // the partition boundary
    std::uint32_t notReadyLeft = 0;            // commands still to be answered NOT READY
    bool ffapSwitched = false;
    std::uint8_t selectedUnit = 0;
    FaultPlan faults;

    // USB side: HID mode once switched (until unplugged), the progress through the string
    // reads that switch it, and until when (host clock) it is away re-enumerating; 0: not.
    bool hidMode = false;
    std::uint8_t switchStep = 0;
    std::uint64_t reenumeratingUntilMs = 0;

    bool plugged = false;
    std::uint32_t plugCount = 0;               // advances at every plug; stale handles see it
    std::vector<std::string> letters;          // per LUN, "" for none (empty while unplugged)

    bool passwordSet() const { return security == kStateLocked || security == kStateOpen; }
    friend bool operator==(const ControllerState&, const ControllerState&) = default;
};

void to_json(nlohmann::json& j, const ControllerState& state);
void from_json(const nlohmann::json& j, ControllerState& state);

}  // namespace emulator
