/*
 * Checks the record that UDV_GetDeviceInfo fills, and the smaller queries beside it, on emulated
 * drives. Each test builds a drive config, plugs it and calls list() so the SDK knows its letters
 * before any query. It then compares the SDK's answers with the config and with READ CAPACITY sent
 * straight to a LUN. Every test runs once per transport, through the suite instantiation at the
 * end.
 */
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "sdk/device/LunCapacity.h"
#include "tests/sdk/flows/FlowFixture.h"

namespace {

class Information : public FlowFixture {
protected:
    // The sectors READ CAPACITY reports for a LUN of the drive.
    std::uint32_t capacityOf(const std::string& serial, char drive, std::uint8_t lun)
    {
        UDV_CDevice device;
        aim(device, serial, drive);
        std::uint32_t sectors = 0;
        // If the read fails, the expectation records the failure and 0 is returned, so the
        // caller's size comparison fails as well.
        EXPECT_EQ(ReadLunCapacity(device, lun, sectors), 0);
        return sectors;
    }

    UDV_DeviceInfo info(char drive, int expected = UDV_OK)
    {
        // The record is zero-initialised so that bytes the SDK never writes read as 0, which the
        // spare-byte check relies on. The size field must be set before the call;
        // ReservedSizeAndTheOtherQueries shows that 298 is refused.
        UDV_DeviceInfo record{};
        record.size = 299;
        EXPECT_EQ(UDV_GetDeviceInfo(drive, &record), expected);
        return record;
    }
};

TEST_P(Information, TwoLunRecordFieldByField)
{
    auto config = smallDrive(7, "CL7A4421");
    config.vendorId = 0x3C7A;
    config.productId = 0x5EC1;
    config.firmware = {1, 4, 2};
    const std::string serial = plug(config);
    list();
    const char secure = letter(serial, 0), pub = letter(serial, 1);

    const auto r = info(pub);
    // IDs come back as upper-case hex text: 0x3C7A gives "3C7A".
    EXPECT_EQ(std::string(r.vendorId), "3C7A");
    EXPECT_EQ(std::string(r.productId), "5EC1");
    EXPECT_EQ(std::string(r.serialNumber), "CL7A4421");
    // The name fields need not end in a NUL, so strnlen bounds them at their 24 bytes.
    EXPECT_EQ(std::string(r.manufacturer, strnlen(r.manufacturer, 24)), config.manufacturer);
    EXPECT_EQ(std::string(r.product, strnlen(r.product, 24)), config.product);
    // Firmware {1, 4, 2} is written as two-digit parts joined by dots, which fills exactly 8
    // characters; that is why the length is fixed.
    EXPECT_EQ(std::string(r.firmwareVersion, 8), "01.04.02");
    // Unary + turns each field into a plain value, so EXPECT_EQ never binds a reference into the
    // record, and byte-sized fields print as numbers.
    EXPECT_EQ(+r.deviceType, 7u);
    EXPECT_EQ(+r.deviceCode, config.deviceCode);
    EXPECT_EQ(+r.controllerCode, config.controllerCode);
    EXPECT_EQ(+r.publicSectors, config.publicSectors);
    // The public letter is LUN 1 and the secure letter is LUN 0, so each size is checked against
    // the capacity its own LUN reports.
    EXPECT_EQ(+r.publicSectors, capacityOf(serial, pub, 1));
    EXPECT_EQ(+r.secureSectors, capacityOf(serial, secure, 0));
    EXPECT_EQ(+r.apSectors, 0u);
    // The reserved, public and secure areas together add up to every sector of the drive.
    EXPECT_EQ(+r.reservedSectors + r.publicSectors + r.secureSectors, config.totalSectors);
    EXPECT_EQ(+r.passwordSet, 0u);
    EXPECT_EQ(+r.loggedIn, 0u);
    EXPECT_EQ(+r.maxAttempts, 6u);
    EXPECT_EQ(+r.attempts, 0u);
    // Each listed offset lies outside the record's fields and must still hold the zero that info()
    // set.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&r);
    for (int spare : {167, 192, 201, 218, 223, 232, 281, 282, 283, 284})
        EXPECT_EQ(raw[spare], 0) << "byte " << spare << " is never written";
}

TEST_P(Information, SharedDeviceAndThePasswordFields)
{
    const std::string serial = plug(smallDrive(8));
    list();
    const char drive = letter(serial, 0);
    auto r = info(drive);
    EXPECT_EQ(+r.deviceType, 8u);
    EXPECT_EQ(+r.publicSectors, capacityOf(serial, drive, 0)) << "logged out, the one LUN shows the public area";
    // Setting a password leaves the drive logged in, so the single LUN switches to the secure
    // area.
    ASSERT_EQ(UDV_SetPassword_Hint(drive, "secret", 6, "hint", 4, 0, nullptr, 0), UDV_OK);
    r = info(drive);
    EXPECT_EQ(+r.passwordSet, 1u);
    EXPECT_EQ(+r.loggedIn, 1u);
    EXPECT_EQ(+r.secureSectors, capacityOf(serial, drive, 0)) << "logged in, it shows the secure area";
    ASSERT_EQ(UDV_Logout(drive, nullptr, 0, 0), UDV_OK);
    // One wrong login after logout counts as one attempt.
    EXPECT_EQ(UDV_Login(drive, "wrong", 5), UDV_ERR_WRONG_PASSWORD);
    r = info(drive);
    EXPECT_EQ(+r.loggedIn, 0u);
    EXPECT_EQ(+r.attempts, 1u);
}

TEST_P(Information, ReservedSizeAndTheOtherQueries)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char secure = letter(serial, 0), pub = letter(serial, 1);
    UDV_DeviceInfo bad{};
    bad.size = 298;
    EXPECT_EQ(UDV_GetDeviceInfo(pub, &bad), UDV_ERR_PARAMETER);

    std::uint32_t unit = 0;
    EXPECT_EQ(UDV_GetUnitSize(secure, &unit), UDV_OK);
    EXPECT_EQ(unit, 2048u);

    // The outputs start at 7 so that a call which leaves them unwritten is noticed.
    std::uint8_t flag = 7;
    EXPECT_EQ(UDV_GetWriteProtect(pub, &flag), UDV_OK);
    EXPECT_EQ(flag, 0);
    std::uint32_t nonAdministrator = 7;
    EXPECT_EQ(UDV_isHID(&nonAdministrator), UDV_OK);
    // The flag follows the transport: 1 over HID, 0 over pass-through.
    EXPECT_EQ(nonAdministrator, hid() ? 1u : 0u);

    char path[256] = {};
    EXPECT_EQ(CheckMountPath(pub, path, sizeof path), UDV_ERR_NOT_MOUNTED) << "a fresh drive has no file system";
}

TEST_P(Information, WriteProtectedDriveReportsIt)
{
    auto config = smallDrive(7);
    config.writeProtect = true;
    const std::string serial = plug(config);
    list();
    std::uint8_t flag = 0;
    EXPECT_EQ(UDV_GetWriteProtect(letter(serial, 1), &flag), UDV_OK);
    EXPECT_EQ(flag, 1);
}

TEST_P(Information, WriteProtectOfACdRomLetter)
{
    // Type 21 with an AP area and no public area makes LUN 0 a CD-ROM letter.
    auto config = smallDrive(21, "SN-CD");
    config.apSectors = 8 * 2048;
    config.publicSectors = 0;
    config.writeProtect = true;
    const std::string serial = plug(config);
    list();
    ASSERT_EQ(platform::current().drives().driveType(letter(serial, 0)), platform::DriveType::CdRom);
    std::uint8_t flag = 0;
    EXPECT_EQ(UDV_GetWriteProtect(letter(serial, 0), &flag), UDV_OK) << "asked through the secure sibling";
    EXPECT_EQ(flag, 1);

    // The CD-ROM drive is removed so that the next listing finds only the type-7 device.
    store().remove(serial);
    auto seven = smallDrive(7, "SN-7");
    plug(seven);
    list();
    // A type-7 device has no CD-ROM: its letters answer for themselves.
    EXPECT_EQ(UDV_GetWriteProtect(letter("SN-7", 0), &flag), UDV_OK);
}

INSTANTIATE_TEST_SUITE_P(Transports, Information, ::testing::Values(Transport::PassThrough, Transport::Hid), transportName);

}  // namespace
