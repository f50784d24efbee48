// Choosing the managed device and filling the application state from the stand-in drives.
#include "app/MyAppUtil.h"
#include "tests/support/StandInFixture.h"

#include <cstring>

namespace {

class DeviceSelectionTest : public StandInFixture {
protected:
    void SetUp() override
    {
        g_app.Reset();
        std::uint32_t version = 0;
        ASSERT_EQ(UDV_InitAPI(&version), 0);
    }
    void TearDown() override { UDV_CloseAPI(); }
};

TEST_F(DeviceSelectionTest, NoDeviceListed)
{
    int failed = 0;
    // With no drive created, _UpdateDevice has nothing to pick and returns 1; success elsewhere is
    // 0.
    EXPECT_EQ(_UpdateDevice(&failed), 1);
}

TEST_F(DeviceSelectionTest, FirstListedDeviceWithoutSerialOrWithAnUnknownOne)
{
    store().create(smallDrive(7, "SN-FIRST"), true);
    store().create(smallDrive(7, "SN-SECOND"), true);
    // Both an empty serial and one that matches no listed drive fall back to the first token,
    // which is the first drive created here.
    for (const char* serial : {"", "SN-NOT-THERE"}) {
        g_app.Reset();
        std::strcpy(g_app._serial, serial);
        int failed = 0;
        ASSERT_EQ(_UpdateDevice(&failed), 0);
        // The default target is the secure letter of the chosen token.
        EXPECT_EQ(g_app._targetDriveDefault, g_app._targetDriveSec);
        EXPECT_EQ(g_app._targetDriveSec, g_app._tokens[0].secureLetter);
        EXPECT_STREQ(g_app._deviceInfo.serialNumber, "SN-FIRST") << serial;
        EXPECT_EQ(g_app._deviceMode, 7);
        // smallDrive is made without a password, so _havePassword stays 0.
        EXPECT_EQ(g_app._havePassword, 0);
    }
}

TEST_F(DeviceSelectionTest, SerialChoosesTheSecondDevice)
{
    store().create(smallDrive(7, "SN-FIRST"), true);
    store().create(smallDrive(7, "SN-SECOND"), true);
    // The serial picks index 1 of _tokens, which is the drive created second. Both its secure and
    // public letters are taken from that token.
    std::strcpy(g_app._serial, "SN-SECOND");
    int failed = 0;
    ASSERT_EQ(_UpdateDevice(&failed), 0);
    EXPECT_EQ(g_app._targetDriveSec, g_app._tokens[1].secureLetter);
    EXPECT_EQ(g_app._targetDrivePub, g_app._tokens[1].publicLetter);
    EXPECT_STREQ(g_app._deviceInfo.serialNumber, "SN-SECOND");
}

TEST_F(DeviceSelectionTest, UnitSizeGrowsToAtLeast15MB)
{
    const struct {
        std::uint32_t unit;
        std::uint32_t expected;
    } cases[] = {{2048, 30720}, {4096, 32768}, {8192, 32768}, {65536, 65536}};
    int n = 0;
    for (const auto& c : cases) {
        auto config = smallDrive(7, "SN-UNIT" + std::to_string(n++));
        config.unitSectors = c.unit;
        config.extraSectors = c.unit;
        config.totalSectors = 256 * 2048;
        config.publicSectors = 4 * c.unit;
        const std::string serial = store().create(config, true);
        g_app.Reset();
        std::strcpy(g_app._serial, serial.c_str());
        int failed = 0;
        ASSERT_EQ(_UpdateDevice(&failed), 0) << c.unit;
        EXPECT_EQ(g_app._unitSize, c.expected) << c.unit;
        // Each case removes its drive, so the next case starts with only its own drive plugged in.
        store().unplug(serial);
    }
}

TEST_F(DeviceSelectionTest, LoginStateIsFixedOnlyWhenItDiffers)
{
    auto config = smallDrive(7, "SN-FIX");
    store().create(config, true);
    int failed = 0;
    ASSERT_EQ(_UpdateDevice(&failed), 0);
    const QByteArray password("Secret-1");
    ASSERT_EQ(UDV_SetPassword_Hint(g_app._targetDriveDefault, password.constData(), 8, "hint", 4, 0, nullptr, 0), 0);
    // Logging out right after setting the password gives a known logged-out start.
    UDV_Logout(g_app._targetDriveDefault, password.constData(), 8, 0);
    // _FixUSBStatus(password, wantIn) changes the login state only when it differs from wantIn.
    // When it already matches, it returns 0 without using the password.
    EXPECT_EQ(_FixUSBStatus(password, false), 0);       // already out: nothing to do
    // A wrong password surfaces as the SDK's wrong-password code.
    EXPECT_EQ(_FixUSBStatus(QByteArray("wrong-pw"), true), UDV_ERR_WRONG_PASSWORD);
    EXPECT_EQ(_FixUSBStatus(password, true), 0);
    UDV_DeviceInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(UDV_GetDeviceInfo(g_app._targetDriveDefault, &info), 0);
    // The unary plus prints the field as a number, not as a character.
    EXPECT_EQ(+info.loggedIn, 1u);
    EXPECT_EQ(_FixUSBStatus(password, true), 0);        // already in
    EXPECT_EQ(_FixUSBStatus(password, false), 0);
    ASSERT_EQ(UDV_GetDeviceInfo(g_app._targetDriveDefault, &info), 0);
    EXPECT_EQ(+info.loggedIn, 0u);
}

}  // namespace
