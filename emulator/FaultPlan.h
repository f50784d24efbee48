#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace emulator {

// What an armed fault does to the command it fires on.
enum class FaultAction {
    CheckCondition,  // answered CHECK CONDITION, HARDWARE ERROR sense; not carried out
    Transport,       // never reaches the controller: the host reports an I/O error
    Unplug,          // the device is pulled out while the command is on its way
    NotReady,        // carried out, then the following commands are answered NOT READY
    ResultC0,        // a security command is not carried out and leaves result byte 0xC0
};

// One armed fault. It watches the commands that match it (all commands, or those with the
// operation code; a ResultC0 fault watches only the security commands that change state),
// lets `skip` of them pass, then fires on the next `times` matching commands.
struct FaultRule {
    FaultAction action = FaultAction::CheckCondition;
    std::optional<std::uint8_t> opcode;
    std::uint32_t skip = 0;
    std::uint32_t times = 1;
    std::uint32_t notReadyCommands = 5;  // NotReady: length of the not-ready period
    friend bool operator==(const FaultRule&, const FaultRule&) = default;
};

// Every fault armed on a device, in the order they were armed.
struct FaultPlan {
    std::vector<FaultRule> rules;
    bool empty() const { return rules.empty(); }
    friend bool operator==(const FaultPlan&, const FaultPlan&) = default;
};

// Advances the plan by one command and returns the fault that fires on it, if any (the
// first rule that fires wins; every matching rule counts the command).
std::optional<FaultRule> nextFault(FaultPlan& plan, std::span<const std::uint8_t> cdb);

// Whether the command block is a security command that changes state (0E, 0D 01, 0D 02).
bool isSecurityChange(std::span<const std::uint8_t> cdb);

const char* faultActionName(FaultAction action);
bool parseFaultAction(const std::string& text, FaultAction& out);

void to_json(nlohmann::json& j, const FaultRule& rule);
void from_json(const nlohmann::json& j, FaultRule& rule);

}  // namespace emulator
