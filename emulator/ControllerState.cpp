/*
 * Converts ControllerState to and from JSON. to_json writes each field under a snake_case key,
 * with the 32-byte hint as hexadecimal text. from_json reads the fields back through the
 * JsonFields helpers, and a bad field throws FieldError. Some reads pass a fallback value, which
 * is used when the key is absent. A state written by to_json reads back equal under the struct's
 * defaulted operator==.
 */
#include "emulator/ControllerState.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "emulator/JsonFields.h"

namespace emulator {
namespace {

// Each byte becomes two lowercase digits, so {0x0a, 0xff} gives "0aff". The three-byte buffer
// holds the two digits plus snprintf's terminator.
std::string toHex(const std::uint8_t* data, std::size_t size)
{
    std::string out;
    char two[3];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", data[i]);
        out += two;
    }
    return out;
}

// The hint: exactly two hexadecimal digits per byte.
void fromHex(const std::string& text, std::uint8_t* out, std::size_t size)
{
    // The length is checked before any byte is decoded. A 32-byte hint needs exactly 64 digits, so
    // a longer or shorter text throws before anything is written to out.
    if (text.size() != 2 * size)
        throw FieldError("\"hint\" is not " + std::to_string(2 * size) + " hexadecimal digits");
    for (std::size_t i = 0; i < size; ++i) {
        unsigned value = 0;
        for (char c : text.substr(2 * i, 2)) {
            // Both letter cases are accepted, so "0AFF" and "0aff" decode alike. Any other
            // character maps to -1 and throws.
            const int digit = (c >= '0' && c <= '9') ? c - '0'
                              : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                              : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                       : -1;
            if (digit < 0)
                throw FieldError("\"hint\" is not " + std::to_string(2 * size) + " hexadecimal digits");
            // Two digits build one byte: for "a5", 10 * 16 + 5 = 165.
            value = value * 16 + static_cast<unsigned>(digit);
        }
        out[i] = static_cast<std::uint8_t>(value);
    }
}

}  // namespace

void to_json(nlohmann::json& j, const ControllerState& s)
{
    j = nlohmann::json{
        {"security", s.security},
        {"result", s.result},
        {"fail_count", s.failCount},
        {"password_hash", s.passwordHash},
        {"hint", toHex(s.hint.data(), s.hint.size())},
        {"public_sectors", s.publicSectors},
        {"not_ready_left", s.notReadyLeft},
        {"ffap_switched", s.ffapSwitched},
        {"selected_unit", s.selectedUnit},
        {"faults", s.faults.rules},
        {"hid_mode", s.hidMode},
        {"switch_step", s.switchStep},
        {"reenumerating_until_ms", s.reenumeratingUntilMs},
        {"plugged", s.plugged},
        {"plug_count", s.plugCount},
        {"letters", s.letters},
    };
}

void from_json(const nlohmann::json& j, ControllerState& s)
{
    s.security = unsignedField<std::uint8_t>(j, "security");
    s.result = unsignedField<std::uint8_t>(j, "result");
    s.failCount = unsignedField<std::uint8_t>(j, "fail_count");
    s.passwordHash = text(j, "password_hash");
    fromHex(text(j, "hint"), s.hint.data(), s.hint.size());
    s.publicSectors = unsignedField<std::uint32_t>(j, "public_sectors");
    s.notReadyLeft = unsignedField<std::uint32_t>(j, "not_ready_left", 0);
    s.ffapSwitched = flag(j, "ffap_switched", false);
    s.selectedUnit = unsignedField<std::uint8_t>(j, "selected_unit", 0);
    // The rules are cleared first so that reading into an existing state replaces its faults
    // instead of adding to them. When "faults" is absent, the list stays empty.
    s.faults.rules.clear();
    if (j.contains("faults")) {
        if (!j.at("faults").is_array())
            throw FieldError("\"faults\" is not a list");
        for (const auto& rule : j.at("faults"))
            s.faults.rules.push_back(rule.get<FaultRule>());
    }
    s.hidMode = flag(j, "hid_mode", false);
    s.switchStep = unsignedField<std::uint8_t>(j, "switch_step", 0);
    s.reenumeratingUntilMs = unsignedField<std::uint64_t>(j, "reenumerating_until_ms", 0);
    s.plugged = flag(j, "plugged");
    s.plugCount = unsignedField<std::uint32_t>(j, "plug_count");
    // Unlike "faults", "letters" must be present, and it must be a list of strings; a missing list
    // throws.
    const auto letters = j.find("letters");
    if (letters == j.end() || !letters->is_array())
        throw FieldError("\"letters\" is not a list");
    // The list is cleared so that it is replaced rather than extended.
    s.letters.clear();
    for (const auto& letter : *letters) {
        if (!letter.is_string())
            throw FieldError("\"letters\" holds something other than texts");
        s.letters.push_back(letter.get<std::string>());
    }
}

}  // namespace emulator
