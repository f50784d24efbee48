#include <algorithm>
#include <string>

#include "emulator/FaultPlan.h"
#include "tests/sdk/flows/FlowFixture.h"
#include "tests/sdk/flows/LunFileSystem.h"

namespace {

// Whether a journal entry is a command that changes what the drive stores.
bool writes(const std::string& cdb)
{
    for (const char* prefix : {"2a", "ff 05", "0e", "06 86", "06 06", "0d 00 00 00 00 01", "0d 00 00 00 00 02"})
        if (cdb.rfind(prefix, 0) == 0)
            return true;
    return false;
}

class ResizeReset : public FlowFixture {
protected:
    // A drive the size of the worked example: 3.75 GiB, unit 8192, 8192 extra sectors.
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

    bool anyWrite(const std::string& serial)
    {
        const auto blocks = journalBlocks(serial);
        return std::any_of(blocks.begin(), blocks.end(), writes);
    }
};

TEST_P(ResizeReset, ResizeOfATwoLunDriveFollowsTheUnitArithmetic)
{
    const std::string serial = plug(exampleDrive(7, "SN-RESIZE"));
    list();
    const char pub = letter(serial, 1);
    ASSERT_EQ(UDV_ResizePublicPartition(pub, 1'000'000, "PUBLIC", "SECURE", 1), UDV_OK);
    EXPECT_EQ(state(serial).publicSectors, 1'007'616u);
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
        EXPECT_EQ(fs.partitionStart + fs.partitionSectors, lun == 1 ? 1'007'616u : 6'848'512u) << label;
    }
}

TEST_P(ResizeReset, ResizeOfASharedDriveRemovesItsTemporaryPassword)
{
    const std::string serial = plug(smallDrive(8));
    list();
    const char drive = letter(serial, 0);
    ASSERT_EQ(UDV_ResizePublicPartition(drive, 40 * 2048, "PUBLIC", "SECURE", 1), UDV_OK);
    EXPECT_FALSE(state(serial).passwordSet());
    EXPECT_EQ(state(serial).publicSectors, 40u * 2048u);

    auto fs = InspectLun(store(), serial, 0);
    EXPECT_EQ(fs.fsck.exitCode, 0) << fs.fsck.output;
    EXPECT_EQ(fs.label, "PUBLIC") << "with no password the public area is shown";

    list();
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
        const std::uint32_t size =
            c.size ? c.size : config.totalSectors - config.extraSectors - config.unitSectors + 1;
        EXPECT_EQ(UDV_ResizePublicPartition(drive, size, "PUBLIC", "SECURE", 1), c.expected) << c.name;
        EXPECT_FALSE(anyWrite(serial)) << c.name;
        store().remove(serial);
    }
}

TEST_P(ResizeReset, ResetNeedsAPassword)
{
    const std::string serial = plug(smallDrive(7));
    list();
    clearJournal(serial);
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
            store().modifyState(serial, [](emulator::ControllerState& s) { s.failCount = 6; });
            clearJournal(serial);

            ASSERT_EQ(UDV_ResetPassword(drive, "SECURE", mode), UDV_OK);
            EXPECT_FALSE(state(serial).passwordSet());
            const auto blocks = journalBlocks(serial);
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
    ASSERT_EQ(UDV_ResetPassword(drive, "SECURE", 0), UDV_OK);
    const auto blocks = journalBlocks(serial);
    const auto firstWrite = std::find_if(blocks.begin(), blocks.end(),
                                         [](const std::string& b) { return b.rfind("2a", 0) == 0; });
    const auto erase = std::find_if(blocks.begin(), blocks.end(),
                                    [](const std::string& b) { return b.rfind("0d 00 00 00 00 01", 0) == 0; });
    ASSERT_NE(firstWrite, blocks.end());
    ASSERT_NE(erase, blocks.end());
    EXPECT_LT(firstWrite - blocks.begin(), erase - blocks.begin());
}

TEST_P(ResizeReset, ResetWaitsForAStatusThatFailsFiveTimes)
{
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
    store().modifyState(config.serial, [](emulator::ControllerState& s) { s.security = emulator::kStateLocked; });
    EXPECT_EQ(UDV_ResetPassword(letter(config.serial, 0), "SECURE", 1), UDV_ERR_WRITE_PROTECTED);
}

INSTANTIATE_TEST_SUITE_P(Transports, ResizeReset, ::testing::Values(Transport::PassThrough, Transport::Hid), transportName);

}  // namespace
