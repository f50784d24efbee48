#include "emulator/ControllerState.h"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace emulator {
namespace {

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

void fromHex(const std::string& text, std::uint8_t* out, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = 0;
        if (2 * i + 1 < text.size())
            out[i] = static_cast<std::uint8_t>(std::stoul(text.substr(2 * i, 2), nullptr, 16));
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
    s.security = j.at("security").get<std::uint8_t>();
    s.result = j.at("result").get<std::uint8_t>();
    s.failCount = j.at("fail_count").get<std::uint8_t>();
    s.passwordHash = j.at("password_hash").get<std::string>();
    fromHex(j.at("hint").get<std::string>(), s.hint.data(), s.hint.size());
    s.publicSectors = j.at("public_sectors").get<std::uint32_t>();
    s.notReadyLeft = j.value("not_ready_left", 0u);
    s.ffapSwitched = j.value("ffap_switched", false);
    s.selectedUnit = j.value("selected_unit", std::uint8_t{0});
    s.faults.rules = j.value("faults", std::vector<FaultRule>{});
    s.hidMode = j.value("hid_mode", false);
    s.switchStep = j.value("switch_step", std::uint8_t{0});
    s.reenumeratingUntilMs = j.value("reenumerating_until_ms", std::uint64_t{0});
    s.plugged = j.at("plugged").get<bool>();
    s.plugCount = j.at("plug_count").get<std::uint32_t>();
    s.letters = j.at("letters").get<std::vector<std::string>>();
}

}  // namespace emulator
