/*
 * Checks how the token listing groups drive letters by serial, which LUN takes the AP, secure and
 * public roles for each device type, and which devices it leaves out. list() from FlowFixture
 * returns the entries and also sets the table in which later calls, such as UDV_GetStatus, look up
 * letters. A refused listing must keep the previous table. Tests that loop over configs remove
 * each drive before the next one, so every listing sees a single device.
 */
#include <cstring>

#include "platform/Platform.h"
#include "sdk/commands/CSCSICommander.h"
#include "tests/sdk/flows/FlowFixture.h"

namespace {

class Listing : public FlowFixture {};

TEST_P(Listing, TwoLunDeviceGivesItsLettersAndRoles)
{
    // The letters are known as soon as the drive is plugged, before any listing.
    const std::string serial = plug(smallDrive(7));
    const char secure = letter(serial, 0), pub = letter(serial, 1);
    ASSERT_TRUE(secure && pub);
    const auto entries = list();
    ASSERT_EQ(entries.size(), 1u);
    const auto& e = entries[0];
    // A type-7 device has two LUNs: LUN 0 is the secure letter and LUN 1 is the public one.
    EXPECT_EQ(+e.count, 2u);
    EXPECT_EQ(e.driveLetters[0], secure);
    EXPECT_EQ(e.driveLetters[1], pub);
    EXPECT_EQ(e.publicLetter, pub);
    EXPECT_EQ(e.secureLetter, secure);
    EXPECT_EQ(e.apLetter, 0) << "a device without an AP LUN leaves the field alone";
}

TEST_P(Listing, RolesOfOtherDeviceTypes)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t controllerCode;
        std::uint8_t flagByte;
        std::uint32_t count;
        int ap, secure, pub;  // LUN index of each role, -1 when the entry field stays 0
        int statusResult;  // operations that check support refuse type 31
    };
    // The two type-21 cases differ only in flag byte 0x0B, which swaps the LUN indexes of the AP
    // and the secure area.
    const Case cases[] = {
        {"AP only", 30, 0x2246, 0, 1, 0, -1, -1, UDV_OK},
        {"one public LUN", 3, 0x2246, 0, 1, -1, -1, 0, UDV_OK},
        {"listed but unsupported", 31, 0x2246, 0, 3, 0, 1, 2, UDV_ERR_DEVICE},
        {"CD-ROM AP with the device flag", 21, 0x2246, 0x0B, 2, 1, 0, -1, UDV_OK},
        {"CD-ROM AP", 21, 0x2246, 0, 2, 0, 1, -1, UDV_OK},
    };
    for (const auto& c : cases) {
        // The serial carries both the type and the flag byte, so the two type-21 cases plug
        // different drives.
        auto config = smallDrive(c.type, std::string("SN-") + std::to_string(c.type) + "-" + std::to_string(c.flagByte));
        config.controllerCode = c.controllerCode;
        config.deviceFlagByte = c.flagByte;
        // Types 30 and 21 get an AP area in place of a public one.
        if (c.type == 30 || c.type == 21)
            config.apSectors = 8 * 2048;
        if (c.type == 31)
            config.apSectors = config.publicSectors;  // one INFO field reports both
        if (c.type == 30 || c.type == 21)
            config.publicSectors = 0;
        const std::string serial = plug(config);
        const auto entries = list();
        ASSERT_EQ(entries.size(), 1u) << c.name;
        const auto& e = entries[0];
        EXPECT_EQ(+e.count, c.count) << c.name;
        // A -1 in the table means the entry field must stay 0; any other value means the field
        // must hold the letter of that LUN index.
        EXPECT_EQ(e.apLetter, c.ap == -1 ? 0 : letter(serial, c.ap)) << c.name;
        EXPECT_EQ(e.secureLetter, c.secure == -1 ? 0 : letter(serial, c.secure)) << c.name;
        EXPECT_EQ(e.publicLetter, c.pub == -1 ? 0 : letter(serial, c.pub)) << c.name;
        std::uint8_t lock = 0;
        std::uint32_t attempts = 0, maximum = 0;
        // Type 31 is listed, but operations that check support refuse it with UDV_ERR_DEVICE.
        EXPECT_EQ(UDV_GetStatus(letter(serial, 0), &lock, &attempts, &maximum), c.statusResult) << c.name;
        // Removing the drive keeps the next case's listing to one entry.
        store().remove(serial);
    }
}

TEST_P(Listing, DevicesOfATypeWithoutLunRolesAreLeftOutAndTheOthersListed)
{
    // Serials in this order put the unknown devices first: those behind them move up.
    for (std::uint8_t type : {5, 22, 33}) {
        auto config = smallDrive(type, "SN-A-TYPE-" + std::to_string(type));
        if (type == 22) {
            config.apSectors = 8 * 2048;  // an AP and a secure area
            config.publicSectors = 0;
        }
        plug(config);
    }
    const std::string known = plug(smallDrive(7, "SN-B-KNOWN"));
    ::testing::internal::CaptureStdout();
    int result = 0;
    const auto entries = list(result);
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, UDV_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].secureLetter, letter(known, 0));
    EXPECT_EQ(entries[0].publicLetter, letter(known, 1));
    // The trailing space stops "type 5" from matching a longer number that starts with the same
    // digit.
    for (const char* type : {"type 5 ", "type 22 ", "type 33 "})
        EXPECT_NE(trace.find(type), std::string::npos) << type << " is left out without a word: " << trace;
    std::uint8_t lock = 0;
    std::uint32_t attempts = 0, maximum = 0;
    // The known device's letter still answers even though it came after the skipped devices.
    EXPECT_EQ(UDV_GetStatus(letter(known, 1), &lock, &attempts, &maximum), UDV_OK);
}

TEST_P(Listing, TypeThreeHasASecureAreaOnlyWithItsController)
{
    auto config = smallDrive(3, "SN-PLAIN");
    const std::string plain = plug(config);
    list();
    // Without controller code 0x2310 a type-3 drive has no secure area, so login is refused with
    // UDV_ERR_DEVICE.
    EXPECT_EQ(UDV_Login(letter(plain, 0), "secret", 6), UDV_ERR_DEVICE);
    store().remove(plain);

    // The same config, with a new serial and that controller code, accepts a password.
    config.serial = "SN-2310";
    config.controllerCode = 0x2310;
    const std::string shared = plug(config);
    list();
    EXPECT_EQ(UDV_SetPassword_Hint(letter(shared, 0), "secret", 6, "h", 1, 0, nullptr, 0), UDV_OK);
    EXPECT_TRUE(state(shared).passwordSet());
}

TEST_P(Listing, DrivesOfOneSerialFormOneDeviceAndForeignDisksAreLeftOut)
{
    const std::string first = plug(smallDrive(7, "SN-A"));
    const std::string second = plug(smallDrive(8, "SN-B"));
    const auto entries = list();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].driveLetters[0], letter(first, 0));
    EXPECT_EQ(entries[0].driveLetters[1], letter(first, 1));
    // The type-8 device has one LUN, so its entry has a count of 1.
    EXPECT_EQ(+entries[1].count, 1u);
    EXPECT_EQ(entries[1].driveLetters[0], letter(second, 0));
    // Letter C must appear in no entry, since only the plugged devices are listed.
    for (const auto& e : entries)
        for (char c : e.driveLetters)
            EXPECT_NE(c, 'C');
}

TEST_P(Listing, RefusalsLeaveTheTablesAlone)
{
    const std::string a = plug(smallDrive(7, "SN-A"));
    list();
    plug(smallDrive(7, "SN-B"));

    int result = 0;
    // Room for one entry cannot hold two devices.
    list(result, 1);
    EXPECT_EQ(result, UDV_ERR_PARAMETER) << "two devices do not fit one entry";
    // Every entry's size field is checked: the last one at 0 makes the whole call fail.
    std::vector<UDV_TokenListEntry> entries(4);
    for (auto& e : entries)
        e.size = 19;
    entries[3].size = 0;
    std::uint32_t count = 4;
    EXPECT_EQ(UDV_ListTokens(entries.data(), &count, nullptr, nullptr, 0), UDV_ERR_PARAMETER);

    // The earlier listing is still the one in use.
    std::uint8_t lock = 0;
    std::uint32_t attempts = 0, maximum = 0;
    EXPECT_EQ(UDV_GetStatus(letter(a, 0), &lock, &attempts, &maximum), UDV_OK);
}

TEST_P(Listing, UnpluggedDeviceIsForgottenAfterTheNextListing)
{
    const std::string serial = plug(smallDrive(7));
    list();
    const char drive = letter(serial, 1);
    // The drive disappears, but the SDK's table keeps its letter until the next listing.
    store().unplug(serial);
    int result = 0;
    const auto before = host.clock().nowMs();
    list(result);
    EXPECT_EQ(result, UDV_ERR_DRIVE_NOT_FOUND);
    EXPECT_GE(host.clock().nowMs() - before, 3000u) << "two pauses of 1.5 s between the attempts";
    std::uint32_t unit = 0;
    // After the failed listing the letter is gone from the table, so the query gets
    // UDV_ERR_DEVICE.
    EXPECT_EQ(UDV_GetUnitSize(drive, &unit), UDV_ERR_DEVICE);
}

TEST_P(Listing, VendorAndProductFilter)
{
    auto config = smallDrive(7);
    config.vendorId = 0x1234;
    config.productId = 0x5678;
    plug(config);
    std::vector<UDV_TokenListEntry> entries(2);
    for (auto& e : entries)
        e.size = 19;
    std::uint32_t count = 2;
    // Vendors and products are read as pairs by index. With 2 pairs, the pair (0x1234, 0x5678)
    // matches the drive and count becomes 1.
    const std::uint32_t vendors[] = {0x1111, 0x1234}, products[] = {0x5678, 0x5678};
    EXPECT_EQ(UDV_ListTokens(entries.data(), &count, vendors, products, 2), UDV_OK);
    EXPECT_EQ(count, 1u);
    count = 2;
    // With 1 pair, only (0x1111, 0x5678) is checked; nothing matches, so the call reports
    // UDV_ERR_DRIVE_NOT_FOUND.
    EXPECT_EQ(UDV_ListTokens(entries.data(), &count, vendors, products, 1), UDV_ERR_DRIVE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Transports, Listing, ::testing::Values(Transport::PassThrough, Transport::Hid), transportName);

}  // namespace
