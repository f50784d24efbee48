/*
 * Decides which armed fault fires on a command, and converts fault rules to and from JSON.
 * nextFault walks the plan's rules in the order they were armed; each rule that matches the
 * command first uses up its skips, and the first rule past its skips fires and loses one of its
 * times, leaving the plan when none are left. The one table of action names serves both
 * faultActionName and parseFaultAction, so a rule written by to_json reads back the same.
 */
#include "emulator/FaultPlan.h"

#include <nlohmann/json.hpp>

#include "emulator/JsonFields.h"

namespace emulator {
namespace {

struct ActionName {
    FaultAction action;
    const char* name;
};
constexpr ActionName kActionNames[] = {
    {FaultAction::CheckCondition, "check-condition"}, {FaultAction::Transport, "transport"},
    {FaultAction::Unplug, "unplug"},                  {FaultAction::NotReady, "not-ready"},
    {FaultAction::ResultC0, "result-c0"},
};

bool matches(const FaultRule& rule, std::span<const std::uint8_t> cdb)
{
    // An empty command block has no operation code, so no rule matches it.
    if (cdb.empty())
        return false;
    if (rule.opcode && cdb[0] != *rule.opcode)
        return false;
    if (rule.action == FaultAction::ResultC0 && !isSecurityChange(cdb))
        return false;
    return true;
}

}  // namespace

bool isSecurityChange(std::span<const std::uint8_t> cdb)
{
    if (cdb.size() < 6)
        return false;
    if (cdb[0] == 0x0E)
        return true;
    return cdb[0] == 0x0D && (cdb[5] == 0x01 || cdb[5] == 0x02);
}

std::optional<FaultRule> nextFault(FaultPlan& plan, std::span<const std::uint8_t> cdb)
{
    std::optional<FaultRule> fired;
    for (auto it = plan.rules.begin(); it != plan.rules.end();) {
        if (!matches(*it, cdb)) {
            ++it;
            continue;
        }
        // A skip is spent even when another rule already fired on this command. With rules A (skip
        // 1) and B (skip 0, times 2) both matching, the first command fires B and spends A's skip;
        // the second fires A and leaves B waiting; the third fires B, which then leaves the plan.
        if (it->skip > 0) {
            --it->skip;
            ++it;
            continue;
        }
        if (fired) {
            // Another rule already fired on this command; this one waits for the next.
            ++it;
            continue;
        }
        fired = *it;
        if (--it->times == 0)
            it = plan.rules.erase(it);
        else
            ++it;
    }
    return fired;
}

const char* faultActionName(FaultAction action)
{
    for (const auto& entry : kActionNames)
        if (entry.action == action)
            return entry.name;
    return "?";
}

bool parseFaultAction(const std::string& text, FaultAction& out)
{
    for (const auto& entry : kActionNames) {
        if (text == entry.name) {
            out = entry.action;
            return true;
        }
    }
    return false;
}

void to_json(nlohmann::json& j, const FaultRule& rule)
{
    j = nlohmann::json{{"action", faultActionName(rule.action)},
                       {"skip", rule.skip},
                       {"times", rule.times},
                       {"not_ready_commands", rule.notReadyCommands}};
    if (rule.opcode)
        j["opcode"] = *rule.opcode;
}

void from_json(const nlohmann::json& j, FaultRule& rule)
{
    if (!parseFaultAction(text(j, "action"), rule.action))
        throw FieldError("a fault's \"action\" is none of check-condition, transport, unplug, not-ready, result-c0");
    rule.skip = unsignedField<std::uint32_t>(j, "skip", 0);
    rule.times = unsignedField<std::uint32_t>(j, "times", 1);
    if (rule.times == 0)
        throw FieldError("a fault's \"times\" is 0: it could never fire");
    rule.notReadyCommands = unsignedField<std::uint32_t>(j, "not_ready_commands", 5);
    if (j.contains("opcode"))
        rule.opcode = unsignedField<std::uint8_t>(j, "opcode");
    else
        rule.opcode.reset();
}

}  // namespace emulator
