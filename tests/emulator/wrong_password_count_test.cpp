// The controller keeps the wrong-password count itself: every rejected password counts,
// a right one ends the run, hosts can only raise the count, and at the limit no password
// is judged until the security area is prepared anew.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "emulator/Controller.h"
#include "emulator/PasswordHash.h"
#include "tests/support/TempDir.h"

namespace {

using emulator::DataDirection;
using emulator::kStateLocked;
using emulator::kStateOpen;

class WrongPasswordCount : public ::testing::Test {
protected:
    WrongPasswordCount()
    {
        config.serial = "SN-COUNT";
        config.type = 7;
        config.unitSectors = 2048;
        config.extraSectors = 2048;
        config.totalSectors = 8 * 2048;
        config.publicSectors = 2 * 2048;
        config.hashCost = emulator::PasswordHashCost::minimum();
        state.publicSectors = config.publicSectors;
        EXPECT_TRUE(emulator::SparseImage::create(imagePath, std::uint64_t(config.totalSectors) * 512));
        const std::string right = "right";
        state.passwordHash = *emulator::hashPassword(
            std::span(reinterpret_cast<const std::uint8_t*>(right.data()), right.size()), config.hashCost);
        state.security = kStateLocked;
    }

    emulator::ScsiReply send(std::vector<std::uint8_t> cdb, DataDirection direction, std::vector<std::uint8_t>& data)
    {
        cdb.resize(12, 0);
        emulator::Controller controller(config, state, image);
        return controller.execute({cdb, direction, data, 0});
    }
    // Submit-password (login or logout) with the text in the 512-byte block.
    std::uint8_t submit(const std::string& password) { return passwordCommand(0, "", password); }
    // Write-password-and-hint: proves `old`, sets `fresh` (none removes the password).
    std::uint8_t write(const std::string& old, const std::string& fresh) { return passwordCommand(1, old, fresh); }
    // The status of write-fail-count with n.
    std::uint8_t writeCount(std::uint8_t n)
    {
        std::vector<std::uint8_t> data(512, 0);
        data[0] = n;
        return send({0x06, 0x06}, DataDirection::ToDevice, data).status;
    }
    void prepareSecurityChange()
    {
        std::vector<std::uint8_t> status(8);
        ASSERT_EQ(send({0x0D, 0, 0, 0, 8, 1}, DataDirection::FromDevice, status).status, 0);
    }

    emulator::DeviceConfig config;
    emulator::ControllerState state;
    testsupport::TempDir folder{"count"};
    std::string imagePath = (folder / "flash.img").string();
    emulator::SparseImage image{imagePath};

private:
    // The result byte the command left.
    std::uint8_t passwordCommand(std::uint8_t sub, const std::string& first, const std::string& second)
    {
        std::vector<std::uint8_t> data(512, 0);
        const std::string& submitted = sub == 0 ? second : first;
        std::copy(submitted.begin(), submitted.end(), data.begin());
        if (sub == 1)
            std::copy(second.begin(), second.end(), data.begin() + 16);
        EXPECT_EQ(send({0x0E, 0, sub, 0x55, 0xAA}, DataDirection::ToDevice, data).status, 0);
        return state.result;
    }
};

TEST_F(WrongPasswordCount, TheDriveCountsRejectedPasswordsAndARightOneEndsTheRun)
{
    // No host writes the count here: the controller keeps it.
    EXPECT_EQ(submit("wrong1"), emulator::kResultWrongPassword);
    EXPECT_EQ(write("wrong2", "other"), emulator::kResultWrongPassword);
    EXPECT_EQ(state.failCount, 2);
    EXPECT_EQ(submit("right"), emulator::kResultOk);
    EXPECT_EQ(state.security, kStateOpen);
    EXPECT_EQ(state.failCount, 0) << "five typos over months and one more must not erase the drive";

    // Logging out with a wrong password counts too; a right change and a right removal end the run.
    EXPECT_EQ(submit("wrong3"), emulator::kResultWrongPassword);
    EXPECT_EQ(state.failCount, 1);
    EXPECT_EQ(write("right", "right2"), emulator::kResultOk);
    EXPECT_EQ(state.failCount, 0);
    EXPECT_EQ(write("wrong4", ""), emulator::kResultWrongPassword);
    EXPECT_EQ(write("right2", ""), emulator::kResultOk);
    EXPECT_EQ(state.failCount, 0);
    EXPECT_FALSE(state.passwordSet());
}

TEST_F(WrongPasswordCount, AtTheLimitNoPasswordIsJudgedUntilTheSecurityAreaIsPrepared)
{
    for (int i = 0; i < 6; ++i)
        submit("wrong");
    EXPECT_EQ(state.failCount, 6);
    EXPECT_EQ(submit("right"), emulator::kResultWrongPassword) << "the right password is refused as well";
    EXPECT_EQ(write("right", "new"), emulator::kResultWrongPassword);
    EXPECT_EQ(write("right", ""), emulator::kResultWrongPassword);
    EXPECT_EQ(state.security, kStateLocked);
    EXPECT_EQ(state.failCount, 6);

    prepareSecurityChange();
    EXPECT_EQ(state.failCount, 0);
    EXPECT_FALSE(state.passwordSet());
}

TEST_F(WrongPasswordCount, HostsMayOnlyConfirmOrRaiseTheCount)
{
    struct Case {
        const char* name;
        std::uint8_t before, written;
        bool accepted;
        std::uint8_t after;  // when accepted
    };
    const Case cases[] = {
        {"back to zero", 4, 0, false, 0},
        {"one down: a late write of a host that read an older count", 2, 1, false, 0},
        {"the count the drive already has", 3, 3, true, 3},
        {"one up", 3, 4, true, 4},
        {"from zero to the limit", 0, 6, true, 6},
        // A count past the limit would never equal the maximum the host compares it with.
        {"past the limit: held at the limit", 2, 200, true, 6},
    };
    for (const auto& c : cases) {
        state.failCount = c.before;
        EXPECT_EQ(writeCount(c.written) == 0, c.accepted) << c.name;
        EXPECT_EQ(state.failCount, c.accepted ? c.after : c.before) << c.name;
    }
}

}  // namespace
