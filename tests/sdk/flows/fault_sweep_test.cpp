// Every password-changing operation, failed at every command it sends, one command at a time.
//
// For each operation, drive type and fault kind the sweep arms one fault that lets `skip`
// commands pass and fires on the next one, for skip = 0, 1, 2, ... until the operation ends
// before the fault fires. After each run the drive must hold the password and hint it had
// before or the ones the operation was asked to leave, never a third (such as a temporary
// password), and a run that reports success must have left the new ones. The one exception is a
// drive pulled out while it holds a temporary password: it keeps it, and the call fails.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "emulator/FaultPlan.h"
#include "emulator/PasswordHash.h"
#include "tests/sdk/flows/FlowFixture.h"

namespace {

// The sweep makes thousands of drives. Where the machine has a memory file system they live
// there: on disk, the flushes that keep each state file durable would take minutes.
const bool kDrivesInMemory = [] {
    if (::access("/dev/shm", W_OK) != 0)
        return false;
    ::setenv("TMPDIR", "/dev/shm", 1);
    return true;
}();

struct Secret {
    std::string password;
    std::string hint;
};

struct Operation {
    const char* name;
    std::optional<Secret> before;  // what the drive holds when the operation starts
    bool loggedIn = false;         // with a password: logged in (else logged out)
    std::optional<Secret> after;   // what the operation is asked to leave
    std::function<int(char drive)> run;
};

const Secret kOld{"old#Pass1", "old hint"};
const Secret kNew{"new~Pass2", "new hint"};

const Operation kOperations[] = {
    {"login", kOld, false, kOld,
     [](char d) { return UDV_Login(d, kOld.password.c_str(), kOld.password.size()); }},
    {"set", std::nullopt, false, kNew,
     [](char d) {
         return UDV_SetPassword_Hint(d, kNew.password.c_str(), kNew.password.size(), kNew.hint.c_str(),
                                     kNew.hint.size(), 0, nullptr, 0);
     }},
    {"change", kOld, true, kNew,
     [](char d) {
         return UDV_ChangePassword_Hint(d, kOld.password.c_str(), kOld.password.size(), kNew.password.c_str(),
                                        kNew.password.size(), kNew.hint.c_str(), kNew.hint.size());
     }},
    {"disable", kOld, true, std::nullopt,
     [](char d) { return UDV_DisablePassword(d, kOld.password.c_str(), kOld.password.size()); }},
    {"resize", std::nullopt, false, std::nullopt,
     [](char d) { return UDV_ResizePublicPartition(d, 24 * 2048, "PUBLIC", "SECURE", 1); }},
    {"reset", kOld, false, std::nullopt, [](char d) { return UDV_ResetPassword(d, "SECURE", 1); }},
};

const emulator::FaultAction kFaults[] = {emulator::FaultAction::CheckCondition, emulator::FaultAction::Transport,
                                         emulator::FaultAction::Unplug, emulator::FaultAction::ResultC0};

class FaultSweep : public FlowFixture {
protected:
    // Whether the drive holds exactly `secret` (no password when empty).
    bool holds(const std::string& serial, const std::optional<Secret>& secret)
    {
        const auto s = state(serial);
        if (!secret)
            return !s.passwordSet() && s.passwordHash.empty();
        if (!s.passwordSet())
            return false;
        const auto& pw = secret->password;
        if (!emulator::verifyPassword(s.passwordHash, {reinterpret_cast<const std::uint8_t*>(pw.data()), pw.size()}))
            return false;
        const std::string hint(reinterpret_cast<const char*>(s.hint.data()), strnlen(reinterpret_cast<const char*>(s.hint.data()), s.hint.size()));
        return hint == secret->hint;
    }

    std::string describe(const std::string& serial)
    {
        const auto s = state(serial);
        if (!s.passwordSet())
            return "no password";
        if (holds(serial, kOld))
            return "the old password";
        if (holds(serial, kNew))
            return "the new password";
        for (const char* other : {UDV_DEFAULT_PASSWORD, "", "\xff"})
            if (emulator::verifyPassword(s.passwordHash,
                                         {reinterpret_cast<const std::uint8_t*>(other), std::strlen(other)}))
                return std::string("the password \"") + other + "\"";
        return "an unknown password";
    }

    // A drive made ready for the operation, its journal and fault plan clean.
    std::string prepare(const Operation& op, std::uint8_t type, const std::string& serial)
    {
        plug(smallDrive(type, serial));
        list();
        const char drive = letter(serial, 0);
        if (op.before) {
            const auto& b = *op.before;
            EXPECT_EQ(UDV_SetPassword_Hint(drive, b.password.c_str(), b.password.size(), b.hint.c_str(), b.hint.size(),
                                           0, nullptr, 0),
                      UDV_OK);
            if (!op.loggedIn) {
                const bool shared = type == 8;
                EXPECT_EQ(UDV_Logout(drive, shared ? nullptr : b.password.c_str(), shared ? 0 : b.password.size(), 0),
                          UDV_OK);
            }
        }
        clearJournal(serial);
        return serial;
    }
};

TEST_P(FaultSweep, EveryFailureLeavesTheOldOrTheNewPasswordAndNeverClaimsOtherwise)
{
    // The trace of thousands of runs says nothing the findings below do not.
    ASSERT_EQ(UDV_SetTrace(UDV_TRACE_OFF, nullptr, nullptr), UDV_OK);
    std::vector<std::string> findings;
    int drives = 0;
    for (const auto& op : kOperations) {
        for (std::uint8_t type : {7, 8}) {
            for (const auto fault : kFaults) {
                const std::string where = std::string(op.name) + ", type " + std::to_string(type) + ", " +
                                          emulator::faultActionName(fault);
                std::uint32_t fired = 0;
                for (std::uint32_t skip = 0; skip < 2000; ++skip) {
                    const std::string serial = "SW" + std::to_string(drives++);
                    prepare(op, type, serial);
                    emulator::FaultRule rule;
                    rule.action = fault;
                    rule.skip = skip;
                    store().addFault(serial, rule);

                    const int result = op.run(letter(serial, 0));
                    const std::string at = where + " at command " + std::to_string(skip) + ": result " +
                                           std::to_string(result) + ", the drive holds " + describe(serial);
                    const bool ended = !state(serial).faults.empty();
                    if (ended) {
                        // The operation ended before the fault's turn: every command has had one.
                        if (result != UDV_OK)
                            findings.push_back(at + " (a clean run failed)");
                    } else {
                        ++fired;
                        const bool old = holds(serial, op.before), now = holds(serial, op.after);
                        // A drive pulled out while it holds the temporary password of a resize or
                        // a reset keeps it: no host can reach it any more. The call must say so.
                        const bool pulledOut = fault == emulator::FaultAction::Unplug && result != UDV_OK &&
                                               holds(serial, Secret{UDV_DEFAULT_PASSWORD, ""});
                        if (!old && !now && !pulledOut)
                            findings.push_back(at);
                        else if (result == UDV_OK && !now)
                            findings.push_back(at + " (success reported)");
                    }
                    store().remove(serial);
                    if (ended)
                        break;
                }
                // Only the commands that change security state can leave result 0xC0.
                if (fault != emulator::FaultAction::ResultC0 && fired == 0)
                    findings.push_back(where + ": the sweep never reached a command");
            }
        }
    }
    std::string all;
    for (const auto& f : findings)
        all += "\n  " + f;
    EXPECT_TRUE(findings.empty()) << findings.size() << " runs went wrong:" << all;
}

INSTANTIATE_TEST_SUITE_P(Transports, FaultSweep, ::testing::Values(Transport::PassThrough, Transport::Hid),
                         transportName);

}  // namespace
