// What the listing and the device information make of the pages a drive answers, for
// pages the stand-in drive does not make by itself: other device codes, size figures that
// fall back or do not add up, drives the listing cannot place.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/udv.h"
#include "tests/sdk/api/PagedDrives.h"
#include "tests/support/RecordingFixture.h"

namespace {

// 131072 sectors in all, of which 2048 are reserved. With 16 * 2048 = 32768 public sectors, the
// secure area is 131072 - 2048 - 32768 = 96256.
constexpr std::uint32_t kTotal = 64 * 2048;
constexpr std::uint32_t kExtra = 2048;

// Writes big-endian: 0x01020304 becomes bytes 01 02 03 04 at `at`..`at`+3.
void putBe32(emulator::Page& page, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        page[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

class DevicePages : public RecordingFixture {
protected:
    // Closes the SDK that list() opens, so a failed case does not leave it open.
    void TearDown() override
    {
        UDV_CloseAPI();
        RecordingFixture::TearDown();
    }

    // The unit is 2048 sectors, and 16 units are public.
    static emulator::DeviceConfig config(std::uint8_t type, const std::string& serial = "SN-PAGES")
    {
        emulator::DeviceConfig c;
        c.serial = serial;
        c.type = type;
        c.unitSectors = 2048;
        c.extraSectors = kExtra;
        c.totalSectors = kTotal;
        c.publicSectors = 16 * 2048;
        return c;
    }

    // Lists the devices; the result, and the entries listed.
    std::vector<UDV_TokenListEntry> list(int& result)
    {
        // A failed open is recorded, but the listing is still tried so the case reports what
        // happened.
        if (UDV_InitAPI(nullptr) != UDV_OK)
            ADD_FAILURE() << "the SDK does not open";
        std::vector<UDV_TokenListEntry> entries(8);
        for (auto& e : entries)
            e.size = 19;
        std::uint32_t count = 8;
        result = UDV_ListTokens(entries.data(), &count, nullptr, nullptr, 0);
        // On failure the result is empty; otherwise only the `count` entries the SDK filled are
        // kept.
        entries.resize(result == UDV_OK ? count : 0);
        return entries;
    }

    // The constructor installs the drives as the responder for every command sent to the fake
    // volumes.
    PagedDrives drives{fake};
};

TEST_F(DevicePages, InformationFollowsTheDeviceCodeAndTheSizeFigures)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t deviceCode;
        std::uint8_t productIdChoice;                 // INFO byte 300
        std::optional<std::uint32_t> publicFigure;    // INFO value 508, when not the drive's own
        std::optional<std::uint32_t> reservedFigure;  // INFO value "PH", when not the drive's own
        std::uint8_t zones;                           // RD byte 35; 0 makes the total 0
        int result;
        const char* productId;
        std::uint32_t publicSectors, secureSectors;
    };
    // INFO 204..207 carry 1234 and 5678; the identity page carries the configured 5EC1.
    const std::uint8_t ownZones = 0xFF;
    // Worked figures: an ordinary case gives 32768 public and 96256 secure sectors. A zero public
    // figure gives types 15 and 3 all 129024 remaining sectors as public, but gives type 7 all of
    // them as secure. A reserved figure of 131073, above the total, and a public figure of 131072,
    // above the 129024 left, both answer SIZES.
    const Case cases[] = {
        {"an ordinary device code", 7, 0xFF01, 0, {}, {}, ownZones, UDV_OK, "5EC1", 16 * 2048, kTotal - kExtra - 16 * 2048},
        {"FF0C, byte 300 = 0: the first INFO copy", 7, 0xFF0C, 0x00, {}, {}, ownZones, UDV_OK, "1234", 16 * 2048,
         kTotal - kExtra - 16 * 2048},
        {"FF0E, byte 300 = FF: the first INFO copy", 7, 0xFF0E, 0xFF, {}, {}, ownZones, UDV_OK, "1234", 16 * 2048,
         kTotal - kExtra - 16 * 2048},
        {"FF0C, byte 300 = 88: the second INFO copy", 7, 0xFF0C, 0x88, {}, {}, ownZones, UDV_OK, "5678", 16 * 2048,
         kTotal - kExtra - 16 * 2048},
        {"FF0E, another byte 300: the identity page's", 7, 0xFF0E, 0x10, {}, {}, ownZones, UDV_OK, "5EC1", 16 * 2048,
         kTotal - kExtra - 16 * 2048},
        {"type 15 without a public figure: all but the reserved", 15, 0xFF01, 0, 0, {}, ownZones, UDV_OK, "5EC1",
         kTotal - kExtra, 0},
        {"type 3 without a public figure: all but the reserved", 3, 0xFF01, 0, 0, {}, ownZones, UDV_OK, "5EC1",
         kTotal - kExtra, 0},
        {"type 7 without a public figure: the secure area takes it all", 7, 0xFF01, 0, 0, {}, ownZones, UDV_OK, "5EC1",
         0, kTotal - kExtra},
        {"reserved above the total", 7, 0xFF01, 0, {}, kTotal + 1, ownZones, UDV_ERR_SIZES, "", 0, 0},
        {"public above what the reserved leaves", 7, 0xFF01, 0, kTotal, {}, ownZones, UDV_ERR_SIZES, "", 0, 0},
        {"no total", 7, 0xFF01, 0, {}, {}, 0, UDV_ERR_SIZES, "", 0, 0},
        {"type 3 with reserved above the total", 3, 0xFF01, 0, 0, kTotal + 1, ownZones, UDV_ERR_SIZES, "", 0, 0},
    };
    // Each case gets a fresh letter and serial, such as SN-E and then SN-F, so no case sees an
    // earlier drive.
    char letter = 'E';
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto made = config(c.type, std::string("SN-") + letter);
        made.deviceCode = c.deviceCode;
        PagedDrive& d = drives.add(letter, made);
        // The pairs 0x34 0x12 and 0x78 0x56 are read low byte first, as 1234 and 5678.
        d.info[204] = 0x34, d.info[205] = 0x12, d.info[206] = 0x78, d.info[207] = 0x56;
        d.info[300] = c.productIdChoice;
        if (c.publicFigure)
            putBe32(d.info, 508, *c.publicFigure);
        if (c.reservedFigure)
            putBe32(d.info, 504, *c.reservedFigure);
        // Byte 35 of RD is overwritten only when a case asks for it; 0 makes the total 0.
        if (c.zones != ownZones)
            d.rd[35] = c.zones;

        int listed = 0;
        // The drive must be listed before its information can be asked for.
        list(listed);
        ASSERT_EQ(listed, UDV_OK);
        UDV_DeviceInfo info{};
        info.size = 299;
        EXPECT_EQ(UDV_GetDeviceInfo(letter, &info), c.result);
        if (c.result == UDV_OK) {
            EXPECT_EQ(std::string(info.productId), c.productId);
            EXPECT_EQ(+info.deviceCode, c.deviceCode);
            EXPECT_EQ(+info.publicSectors, c.publicSectors);
            EXPECT_EQ(+info.secureSectors, c.secureSectors);
        }
        // Closes the SDK so that the next case starts from a fresh open and listing.
        UDV_CloseAPI();
        // Marking the drive as Unknown keeps it out of the next case's listing.
        fake.fakeDrives.add(letter, platform::DriveType::Unknown);  // out of the next listing
        ++letter;
    }
}

TEST_F(DevicePages, ListingLeavesOutADriveOfAnUnknownTypeOrBeyondLunSeven)
{
    drives.add('E', config(5, "SN-TYPE-5"));
    drives.add('F', config(22, "SN-TYPE-22"));
    PagedDrive& far = drives.add('G', config(7, "SN-LUN-9"));
    // Byte 385 of the identity page set to 9 makes G: report LUN 9.
    far.identity[385] = 9;
    drives.add('H', config(7, "SN-GOOD"));

    ::testing::internal::CaptureStdout();
    int result = 0;
    const auto entries = list(result);
    // The listing writes its reason for leaving a drive out to stdout, which is captured here.
    const std::string trace = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(result, UDV_OK);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].driveLetters[0], 'H');
    EXPECT_EQ(entries[0].secureLetter, 'H');
    UDV_DeviceInfo info{};
    info.size = 299;
    EXPECT_EQ(UDV_GetDeviceInfo('H', &info), UDV_OK);
    EXPECT_EQ(std::string(info.serialNumber), "SN-GOOD");
    // Each reason must appear in the captured trace; only H:, with type 7 and LUN 0, is listed.
    for (const char* why : {"type 5 ", "type 22 ", "G: is left out: LUN 9"})
        EXPECT_NE(trace.find(why), std::string::npos) << why << " in " << trace;
}

}  // namespace
