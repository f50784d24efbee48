/*
 * Validates a controller state read back for a device against its configuration, returning the
 * first problem in words for the user or an empty string. stateProblem runs the checks in a fixed
 * order: security byte and password hash, result byte, partition boundary, HID-switch step, then
 * plug state and drive letters. It stops at the first that complains, so only one problem is
 * reported even when several exist.
 */
#include "emulator/StateCheck.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include <nlohmann/json.hpp>

#include "emulator/LunLayout.h"
#include "emulator/PasswordHash.h"
#include "emulator/UsbDevice.h"

namespace emulator {
namespace {

std::string hex(unsigned value)
{
    char text[8];
    // Values here are bytes, e.g. 0xA0 prints as "0xA0"; snprintf cuts anything longer than the
    // buffer.
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The text as a JSON string, its control bytes escaped.
std::string quoted(const std::string& text)
{
    // ensure_ascii escapes control and non-ASCII characters, and replace swaps invalid UTF-8 for
    // U+FFFD instead of throwing, so any bytes from a damaged file can be shown.
    return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

std::string securityProblem(const DeviceConfig& config, const ControllerState& s)
{
    switch (s.security) {
    case kStateLocked:
    case kStateOpen:
        // Locked and open both mean a password exists, so the hash must be present and have the
        // Argon2id shape.
        if (s.passwordHash.empty())
            return "the security byte " + hex(s.security) + " says a password is set, but there is none";
        if (!isPasswordHash(s.passwordHash))
            return "the password hash is not an Argon2id hash string";
        return {};
    case kStateNoPassword:
    case kStateNoPasswordAlt:
        if (!s.passwordHash.empty())
            return "the security byte " + hex(s.security) + " says no password is set, but there is one";
        // A drive uses one of the two no-password bytes; the other is refused even though it is a
        // known state.
        if (s.security != config.noPasswordState)
            return "the security byte " + hex(s.security) + " is not this drive's state without a password (" +
                   hex(config.noPasswordState) + ")";
        return {};
    default:
        return "the security byte " + hex(s.security) + " is none of 0xA0, 0xA1, 0xA2, 0xA3";
    }
}

// The partition boundary: the one the drive was made with, or one the controller accepts.
std::string boundaryProblem(const DeviceConfig& config, const ControllerState& s)
{
    if (s.publicSectors == config.publicSectors)
        return {};
    // The boundary may move only when the configured layout has both a public and a secure area
    // and no AP area.
    const AreaMap areas = areaMap(config, config.publicSectors);
    const std::uint32_t unit = config.unitSectors;
    const std::uint64_t usable = std::uint64_t(config.totalSectors) - config.extraSectors;
    const bool movable = areas.hasPublic && areas.hasSecure && !areas.hasAp;
    if (!movable)
        return "the public size " + std::to_string(s.publicSectors) + " differs from the " +
               std::to_string(config.publicSectors) + " sectors this drive type keeps";
    // Example: unit 64 and 1000 usable sectors accept 64 to 896 in steps of 64; 0, 100 and 960
    // fail, since 960 + 64 > 1000.
    if (s.publicSectors < unit || s.publicSectors % unit != 0 || s.publicSectors + std::uint64_t(unit) > usable)
        return "the public size " + std::to_string(s.publicSectors) + " is not a whole number of " +
               std::to_string(unit) + "-sector units leaving at least one unit of the " + std::to_string(usable) +
               " usable sectors to the secure area";
    return {};
}

std::string letterProblem(const DeviceConfig& config, const ControllerState& s)
{
    if (!s.plugged) {
        if (!s.letters.empty())
            return "an unplugged drive holds drive letters";
        return {};
    }
    if (s.plugCount == 0)
        return "a plugged drive with a plug count of 0";
    // One letter slot per LUN of this configuration, empty for a LUN without a letter.
    const std::size_t luns = lunSlots(config).size();
    if (s.letters.size() != luns)
        return "a plugged drive with " + std::to_string(luns) + " LUNs holds " + std::to_string(s.letters.size()) +
               " drive letters";
    std::set<std::string> seen;
    for (const auto& letter : s.letters) {
        if (letter.empty())
            continue;  // a LUN past Z: has none
        if (letter.size() != 1 || letter[0] < 'D' || letter[0] > 'Z')
            return "the drive letter " + quoted(letter) + " is not one of D to Z";
        // insert reports false for a letter already taken.
        if (!seen.insert(letter).second)
            return "the drive letter " + letter + " is given to two LUNs";
    }
    return {};
}

}  // namespace

std::string stateProblem(const DeviceConfig& config, const ControllerState& s)
{
    if (std::string why = securityProblem(config, s); !why.empty())
        return why;
    if (s.result != kResultOk && s.result != kResultWrongPassword && s.result != kResultHardware)
        return "the result byte " + hex(s.result) + " is none of 0x00, 0xB0, 0xC0";
    if (std::string why = boundaryProblem(config, s); !why.empty())
        return why;
    // Reaching kSwitchReads resets the step to 0 in noteStringRead, so a stored value that large
    // cannot come from the controller.
    if (s.switchStep >= kSwitchReads)
        return "the step " + std::to_string(s.switchStep) + " into the HID-mode switch is past its " +
               std::to_string(kSwitchReads) + " reads";
    return letterProblem(config, s);
}

}  // namespace emulator
