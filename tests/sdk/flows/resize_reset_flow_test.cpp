/*
 * Tests resizing the public partition and resetting a forgotten password on emulated drives. It
 * checks the sizes and file systems these operations leave, what they refuse without writing, and
 * how they clean up when a command in the middle fails. Failures come from the emulator's fault
 * plan. failingStep runs an operation once on a clean drive, and faultAt counts in that run's
 * journal how many commands with the step's opcode come first. The operation then runs again on an
 * identical drive, with a CheckCondition fault at that step. Journal blocks are matched by the hex
 * text at their start.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "emulator/FaultPlan.h"
#include "emulator/PasswordHash.h"
#include "tests/sdk/flows/FlowFixture.h"
#include "tests/sdk/flows/HookedHost.h"
#include "tests/sdk/flows/LunFileSystem.h"

namespace {

// Whether a journal entry is a command that changes what the drive stores.
bool writes(const std::string& cdb)
{
    // Only the two listed forms of 0d count as writes, so a block such as "0d 00 00 00 08" is not
    // one.
    for (const char* prefix : {"2a", "ff 05", "0e", "06 86", "06 06", "0d 00 00 00 00 01", "0d 00 00 00 00 02"})
        if (cdb.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// A step of an operation, named by its command: the `nth` command whose block starts with
// `prefix`, counting from the first one that starts with `after` (from the start when empty).
struct Step {
    std::string prefix;
    // Zero-based: 0 is the first matching block.
    int nth = 0;
    // When empty, counting starts at the first block.
    std::string after;
};

// The fault that fails `step` of an operation, found in the journal of a clean run of the
// same operation on a drive made the same way: the drive's fault plan counts the commands
// of one operation code, so the rule skips those of the step's code that come before it.
emulator::FaultRule faultAt(const std::vector<std::string>& cleanRun, const Step& step, std::uint32_t times)
{
    // The opcode is the prefix's first byte, parsed as hex: "0d 00 00 00 08" gives 0x0D.
    const std::string opcode = step.prefix.substr(0, 2);
    emulator::FaultRule rule;
    rule.action = emulator::FaultAction::CheckCondition;
    rule.opcode = static_cast<std::uint8_t>(std::stoul(opcode, nullptr, 16));
    rule.times = times;
    bool started = step.after.empty();
    int seen = 0;
    // For step {"2a", 0, "0e 00 01"} over the blocks 2a, 0e 00 01, 0d, 2a: the first 2a comes
    // before the anchor and raises skip to 1, and the second 2a is the step, so the rule fails the
    // second 2a command.
    for (const auto& block : cleanRun) {
        // Once the anchor block has been seen, counting stays on.
        started = started || block.rfind(step.after, 0) == 0;
        // The step's own block returns before it would be added to skip, so skip counts only the
        // earlier commands.
        if (started && block.rfind(step.prefix, 0) == 0 && seen++ == step.nth)
            return rule;
        if (block.rfind(opcode, 0) == 0)
            ++rule.skip;
    }
    // The test is marked failed, but a rule is still returned so that the caller can carry on.
    ADD_FAILURE() << "the clean run has no step " << step.prefix << " #" << step.nth << " after " << step.after;
    return rule;
}

class ResizeReset : public FlowFixture {
protected:
    // A drive of 3.75 GiB with unit 8192 and 8192 extra sectors.
    static emulator::DeviceConfig exampleDrive(std::uint8_t type, const std::string& serial)
    {
        auto c = smallDrive(type, serial);
        c.unitSectors = 8192;
        c.extraSectors = 8192;
        c.totalSectors = 7'864'320;
        c.publicSectors = 128 * 8192;
        return c;
    }

    UDV_DeviceInfo info(char drive)
    {
        UDV_DeviceInfo record{};
        record.size = 299;
        EXPECT_EQ(UDV_GetDeviceInfo(drive, &record), UDV_OK);
        return record;
    }

    // True when any block journaled since the last clearJournal is a write.
    bool anyWrite(const std::string& serial)
    {
        const auto blocks = journalBlocks(serial);
        return std::any_of(blocks.begin(), blocks.end(), writes);
    }

    // A drive plugged in and listed, ready for `operation`: with `password` set and logged
    // out, or without one.
    std::string prepared(const emulator::DeviceConfig& config, bool password)
    {
        const std::string serial = plug(config);
        list();
        if (password) {
            const char drive = letter(serial, 0);
            EXPECT_EQ(UDV_SetPassword_Hint(drive, "forgotten", 9, nullptr, 0, 0, nullptr, 0), UDV_OK);
            // Type 8 logs out with no password; the other types log out with the password just
            // set.
            EXPECT_EQ(UDV_Logout(drive, config.type == 8 ? nullptr : "forgotten", config.type == 8 ? 0 : 9, 0), UDV_OK);
        }
        // Clearing the journal drops the setup commands, so the journal holds only the operation's
        // own commands, which faultAt counts.
        clearJournal(serial);
        return serial;
    }

    // Runs `operation` once on a clean drive to find `step`, then on a drive made the same
    // way with that step failing. Returns the second drive's serial and the result.
    std::pair<std::string, int> failingStep(const emulator::DeviceConfig& config, bool password,
                                            const std::function<int(char drive)>& operation, const Step& step,
                                            std::uint32_t times = 1)
    {
        // The serial suffix makes the clean drive a separate device. It is removed before the
        // second drive is plugged, so each listing sees one device.
        auto clean = config;
        clean.serial = config.serial + "-CLEAN";
        const std::string cleanSerial = prepared(clean, password);
        // The clean run must succeed, or its journal would not contain the step to find.
        EXPECT_EQ(operation(letter(cleanSerial, 0)), UDV_OK);
        const emulator::FaultRule rule = faultAt(journalBlocks(cleanSerial), step, times);
        store().remove(cleanSerial);

        const std::string serial = prepared(config, password);
        // The rule is added after preparation, so preparing the drive meets no fault.
        store().addFault(serial, rule);
        return {serial, operation(letter(serial, 0))};
    }
};

const auto kResetMode1 = [](char drive) { return UDV_ResetPassword(drive, "SECURE", 1); };
// Mode-1 reset, which writes a password block "0e 00 01" (see ResetModesOnALockedDrive), and a
// formatting resize to 24 × 2048 sectors.
const auto kResize = [](char drive) { return UDV_ResizePublicPartition(drive, 24 * 2048, "PUBLIC", "SECURE", 1); };

TEST_P(ResizeReset, ResizeOfATwoLunDriveFollowsTheUnitArithmetic)
{
    const std::string serial = plug(exampleDrive(7, "SN-RESIZE"));
    list();
    const char pub = letter(serial, 1);
    // The 1,000,000 sectors are rounded up to whole units of 8192: 123 units, or 1,007,616
    // sectors. The secure area gets what is left after the extra sectors: 7,864,320 - 8,192 -
    // 1,007,616 = 6,848,512.
    ASSERT_EQ(UDV_ResizePublicPartition(pub, 1'000'000, "PUBLIC", "SECURE", 1), UDV_OK);
    EXPECT_EQ(state(serial).publicSectors, 1'007'616u);
    // The resize leaves no password on the drive.
    EXPECT_FALSE(state(serial).passwordSet());

    list();
    const auto r = info(letter(serial, 1));
    EXPECT_EQ(+r.publicSectors, 1'007'616u);
    EXPECT_EQ(+r.secureSectors, 6'848'512u);

    for (auto [lun, label] : {std::pair{1, "PUBLIC"}, std::pair{0, "SECURE"}}) {
        const auto fs = InspectLun(store(), serial, static_cast<std::uint8_t>(lun));
        ASSERT_TRUE(fs.partitioned) << label;
        EXPECT_EQ(fs.fsck.exitCode, 0) << label << ": " << fs.fsck.output;
        EXPECT_EQ(fs.label, label);
        // Each partition ends exactly at the end of its area.
        EXPECT_EQ(fs.partitionStart + fs.partitionSectors, lun == 1 ? 1'007'616u : 6'848'512u) << label;
    }
}

TEST_P(ResizeReset, ResizeOfASharedDriveRemovesItsTemporaryPassword)
{
    const std::string serial = plug(smallDrive(8));
    list();
    const char drive = letter(serial, 0);
    // A shared drive gets a temporary password during the resize, and the password is gone
    // afterwards.
    ASSERT_EQ(UDV_ResizePublicPartition(drive, 40 * 2048, "PUBLIC", "SECURE", 1), UDV_OK);
    EXPECT_FALSE(state(serial).passwordSet());
    EXPECT_EQ(state(serial).publicSectors, 40u * 2048u);

    auto fs = InspectLun(store(), serial, 0);
    EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
    EXPECT_EQ(fs.label, "PUBLIC") << "with no password the public area is shown";

    list();
    // Setting a password logs in, so LUN 0 now shows the secure area, which the resize formatted
    // as well.
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    fs = InspectLun(store(), serial, 0);
    EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
    EXPECT_EQ(fs.label, "SECURE");
}

TEST_P(ResizeReset, ResizeWithoutFormatLeavesBothAreasBlank)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char secure = letter(serial, 0), pub = letter(serial, 1);
    // Format flag 0 moves only the boundary, so neither letter has a mounted file system.
    ASSERT_EQ(UDV_ResizePublicPartition(pub, 24 * 2048, "PUBLIC", "SECURE", 0), UDV_OK);
    char path[64];
    EXPECT_EQ(CheckMountPath(pub, path, sizeof path), UDV_ERR_NOT_MOUNTED);
    EXPECT_EQ(CheckMountPath(secure, path, sizeof path), UDV_ERR_NOT_MOUNTED);
}

TEST_P(ResizeReset, ResizeRefusalsWriteNothing)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        bool password, writeProtect, rdWriteProtect;
        std::uint32_t size;  // 0: the largest size plus one sector
        int expected;
    };
    const Case cases[] = {
        {"password set", 7, true, false, false, 20 * 2048, UDV_ERR_PASSWORD_EXISTS},
        {"write protected", 7, false, true, false, 20 * 2048, UDV_ERR_WRITE_PROTECTED},
        {"RD write-protect flag", 7, false, false, true, 20 * 2048, UDV_ERR_WRITE_PROTECTED},
        {"not a resizable type", 3, false, false, false, 20 * 2048, UDV_ERR_DEVICE},
        {"one sector too many", 7, false, false, false, 0, UDV_ERR_PARAMETER},
        {"shared, one sector too many", 8, false, false, false, 0, UDV_ERR_PARAMETER},
    };
    int n = 0;
    for (const auto& c : cases) {
        auto config = smallDrive(c.type, "SN-REFUSE-" + std::to_string(n++));
        config.writeProtect = c.writeProtect;
        config.rdWriteProtect = c.rdWriteProtect;
        const std::string serial = plug(config);
        list();
        const char drive = letter(serial, 0);
        if (c.password) {
            ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK) << c.name;
        }
        clearJournal(serial);
        // For size 0 the case asks for the largest public size plus one. The largest is total
        // minus extra minus one unit, so this is total - extra - unit + 1.
        const std::uint32_t size =
            c.size ? c.size : config.totalSectors - config.extraSectors - config.unitSectors + 1;
        EXPECT_EQ(UDV_ResizePublicPartition(drive, size, "PUBLIC", "SECURE", 1), c.expected) << c.name;
        // A refusal must come before any write command.
        EXPECT_FALSE(anyWrite(serial)) << c.name;
        store().remove(serial);
    }
}

TEST_P(ResizeReset, ResetNeedsAPassword)
{
    const std::string serial = plug(smallDrive(7));
    list();
    clearJournal(serial);
    // With no password set there is nothing to reset, and nothing is written.
    EXPECT_EQ(UDV_ResetPassword(letter(serial, 0), "SECURE", 1), UDV_ERR_NO_PASSWORD);
    EXPECT_FALSE(anyWrite(serial));
}

TEST_P(ResizeReset, ResetModesOnALockedDrive)
{
    for (std::uint32_t mode : {0u, 1u}) {
        for (std::uint8_t type : {7, 8}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", type " + std::to_string(type));
            const std::string serial = plug(smallDrive(type, "SN-RESET-" + std::to_string(mode) + std::to_string(type)));
            list();
            const char drive = letter(serial, 0);
            ASSERT_EQ(UDV_SetPassword_Hint(drive, "forgotten", 9, nullptr, 0, 0, nullptr, 0), UDV_OK);
            ASSERT_EQ(UDV_Logout(drive, type == 8 ? nullptr : "forgotten", type == 8 ? 0 : 9, 0), UDV_OK);
            // Having used up the tries does not stop a reset.
            store().modifyState(serial, [](emulator::ControllerState& s) { s.failCount = 6; });
            clearJournal(serial);

            ASSERT_EQ(UDV_ResetPassword(drive, "SECURE", mode), UDV_OK);
            EXPECT_FALSE(state(serial).passwordSet());
            const auto blocks = journalBlocks(serial);
            // Mode 1 writes a password block "0e 00 01"; mode 0 writes none.
            const bool wrotePassword = std::any_of(blocks.begin(), blocks.end(),
                                                   [](const std::string& b) { return b.rfind("0e 00 01", 0) == 0; });
            EXPECT_EQ(wrotePassword, mode == 1);
            if (mode == 1 && type == 7) {
                const auto fs = InspectLun(store(), serial, 0);
                EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
                EXPECT_EQ(fs.label, "SECURE");
            }
            store().remove(serial);
        }
    }
}

TEST_P(ResizeReset, ResetOfALoggedInDriveFormatsBeforeTheErase)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char drive = letter(serial, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    clearJournal(serial);
    // The drive is still logged in when the reset starts.
    ASSERT_EQ(UDV_ResetPassword(drive, "SECURE", 0), UDV_OK);
    const auto blocks = journalBlocks(serial);
    const auto firstWrite = std::find_if(blocks.begin(), blocks.end(),
                                         [](const std::string& b) { return b.rfind("2a", 0) == 0; });
    const auto erase = std::find_if(blocks.begin(), blocks.end(),
                                    [](const std::string& b) { return b.rfind("0d 00 00 00 00 01", 0) == 0; });
    ASSERT_NE(firstWrite, blocks.end());
    ASSERT_NE(erase, blocks.end());
    // The first "2a" write must come before the erase block "0d 00 00 00 00 01".
    EXPECT_LT(firstWrite - blocks.begin(), erase - blocks.begin());
}

TEST_P(ResizeReset, ResetWaitsForAStatusThatFailsFiveTimes)
{
    // Returns how long one mode-1 reset takes, with or without faults on opcode 0x0D.
    auto timeReset = [&](const std::string& serialName, bool faulty) {
        const std::string serial = plug(smallDrive(7, serialName));
        list();
        const char drive = letter(serial, 0);
        EXPECT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
        EXPECT_EQ(UDV_Logout(drive, "pw", 2, 0), UDV_OK);
        if (faulty) {
            // The status read, the erase, then five failing status reads after the password write.
            emulator::FaultRule rule;
            rule.action = emulator::FaultAction::CheckCondition;
            rule.opcode = 0x0D;
            rule.skip = 2;
            rule.times = 5;
            store().addFault(serial, rule);
        }
        const auto before = host.clock().nowMs();
        EXPECT_EQ(UDV_ResetPassword(drive, "SECURE", 1), UDV_OK);
        const auto took = host.clock().nowMs() - before;
        EXPECT_FALSE(state(serial).passwordSet());
        store().remove(serial);
        return took;
    };
    const auto plain = timeReset("SN-PLAIN", false);
    const auto retried = timeReset("SN-RETRY", true);
    // Taking the difference cancels out the time that both runs share.
    EXPECT_EQ(retried - plain, 10'000u) << "five retries, two seconds apart";
}

TEST_P(ResizeReset, ResetRefusesAWriteProtectedDrive)
{
    auto config = smallDrive(7);
    const std::string serial = plug(config);
    list();
    const char drive = letter(serial, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);
    // Protect it afterwards: the controller reports the bit from now on.
    store().remove(serial);
    config.writeProtect = true;
    plug(config);
    list();
    const std::string password = "pw";
    // The replugged drive is given the hashed password and the locked state directly, hashed at
    // the config's cost.
    store().modifyState(config.serial, [&](emulator::ControllerState& s) {
        s.passwordHash = *emulator::hashPassword(
            std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), config.hashCost);
        s.security = emulator::kStateLocked;
    });
    EXPECT_EQ(UDV_ResetPassword(letter(config.serial, 0), "SECURE", 1), UDV_ERR_WRITE_PROTECTED);
}

TEST_P(ResizeReset, AFailureAfterTheDefaultPasswordWasWrittenTakesItAwayAgain)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        bool reset;  // else a resize
        Step step;
        std::uint32_t times;
        int expected;
    };
    // Steps are named as they appear in the journal. nth 1 of "0e 00 01" is the second password
    // write, the one that removes the default password. times 6 keeps the status read failing
    // through every retry.
    const Case cases[] = {
        {"reset of two LUNs, its removal fails", 7, true, {"0e 00 01", 1, ""}, 1, UDV_ERR_SET_PASSWORD},
        {"reset of two LUNs, the state never reads after the write", 7, true, {"0d 00 00 00 08", 0, "0e 00 01"}, 6,
         UDV_ERR_SET_PASSWORD},
        {"reset of a shared drive, the format fails", 8, true, {"2a", 0, "0e 00 01"}, 1, UDV_ERR_ERASE_PARTITION},
        {"resize of a shared drive, the state does not read after the write", 8, false,
         {"0d 00 00 00 08", 0, "0e 00 01"}, 1, UDV_ERR_DRIVE_INFO},
        {"resize of a shared drive, the boundary does not move", 8, false, {"0d 00 00 00 00 02", 0, ""}, 1,
         UDV_ERR_SET_PARTITION},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto config = smallDrive(c.type, "SN-TEMP-" + std::to_string(n++));
        // When reset is true the drive is also prepared with a password, which a reset needs and a
        // resize must not have.
        const auto [serial, result] =
            failingStep(config, c.reset, c.reset ? std::function<int(char)>(kResetMode1) : kResize, c.step, c.times);
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(state(serial).passwordSet()) << "the default password stayed on the drive";
        store().remove(serial);
    }
}

TEST_P(ResizeReset, AFailedFormatAfterTheBoundaryMovedStillFormatsTheOtherArea)
{
    for (std::uint8_t type : {7, 8}) {
        SCOPED_TRACE(type == 7 ? "two LUNs" : "shared");
        // The secure area is formatted first: its first write fails.
        const auto [serial, result] =
            failingStep(smallDrive(type, "SN-HALF-" + std::to_string(type)), false, kResize, {"2a", 0, "0d 00 00 00 00 02"});
        // The error reports the failed format, yet the boundary has already moved to 24 × 2048
        // sectors and the public area is formatted.
        EXPECT_EQ(result, UDV_ERR_ERASE_PARTITION);
        EXPECT_EQ(state(serial).publicSectors, 24u * 2048u);
        // The public area is LUN 1 on a two-LUN drive. On a shared drive with no password, LUN 0
        // shows it.
        const auto fs = InspectLun(store(), serial, type == 7 ? 1 : 0);
        EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
        EXPECT_EQ(fs.label, "PUBLIC");
        EXPECT_FALSE(state(serial).passwordSet());
        store().remove(serial);
    }
}

TEST_P(ResizeReset, TheTwoAreasOfAResizeGetVolumeSerialsOfTheirOwn)
{
    const std::string serial = plug(smallDrive(7));
    list();
    ASSERT_EQ(UDV_ResizePublicPartition(letter(serial, 1), 24 * 2048, "PUBLIC", "SECURE", 1), UDV_OK);
    const auto secure = InspectLun(store(), serial, 0);
    const auto pub = InspectLun(store(), serial, 1);
    // A blank serial would make the inequality prove nothing.
    ASSERT_FALSE(secure.volumeSerial.empty());
    EXPECT_NE(secure.volumeSerial, pub.volumeSerial);
}

TEST_P(ResizeReset, ResetOfADriveWithoutASecureLunWorksOnItsOnlyLun)
{
    // Type 3 keeps its password for its one public LUN: every step of the reset aims there.
    auto config = smallDrive(3, "SN-ONE-LUN");
    const std::string password = "forgotten";
    // create() writes the hashed password and the locked state into the drive as it is made, with
    // no SDK calls.
    const std::string serial = store().create(config, true, [&](emulator::ControllerState& s) {
        s.passwordHash = *emulator::hashPassword(
            std::span(reinterpret_cast<const std::uint8_t*>(password.data()), password.size()), config.hashCost);
        s.security = emulator::kStateLocked;
    });
    list();
    EXPECT_EQ(UDV_ResetPassword(letter(serial, 0), "SECURE", 1), UDV_OK);
    EXPECT_FALSE(state(serial).passwordSet());
    const auto fs = InspectLun(store(), serial, 0);
    EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
    EXPECT_EQ(fs.label, "SECURE");
}

TEST_P(ResizeReset, AResetThatWorkedReportsSoAfterAVolumeWasBusyAtFirst)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char secure = letter(serial, 0);
    ASSERT_EQ(UDV_SetPassword_Hint(secure, "pw", 2, nullptr, 0, 0, nullptr, 0), UDV_OK);  // logged in

    // Another program has the secure volume open while the reset wipes the open area; it lets
    // go before the password is erased (over HID the reset takes no volume after that).
    auto& volumes = platform::current().volumes();
    int osError = 0;
    auto held = volumes.open(secure, platform::access::kGenericRead, platform::access::kShareRead, 0, osError);
    ASSERT_NE(held, platform::kInvalidHandle);
    // HookedHost wraps the host, and ScopedPlatform makes it the current platform while it is in
    // scope, so the hook sees the SDK's commands.
    HookedHost hooked(host);
    platform::ScopedPlatform scoped(hooked);
    // Before a command with opcode 0x25 goes to the secure letter, the hook releases the volume.
    hooked.hookBefore(0x25, secure, [&] {
        volumes.close(held);
        // Marking the handle as released means the close after the reset has no open handle left
        // to close twice.
        held = platform::kInvalidHandle;
    });
    EXPECT_EQ(UDV_ResetPassword(secure, "SECURE", 1), UDV_OK);
    // Over pass-through the hook must have run; over HID it never runs, and the handle stays open
    // until it is closed below.
    EXPECT_EQ(hooked.hookRan(), !hid());
    volumes.close(held);
    EXPECT_FALSE(state(serial).passwordSet());
    const auto fs = InspectLun(store(), serial, 0);
    EXPECT_EQ(fs.label, "SECURE");
}

INSTANTIATE_TEST_SUITE_P(Transports, ResizeReset, ::testing::Values(Transport::PassThrough, Transport::Hid), transportName);

}  // namespace
