/*
 * Drives the HID-mode listing path against a RecordingPlatform set up as a host without
 * administrator rights and one type-7 drive in storage mode. ListDevices and isFinished_HIDmode
 * fill TokenRecords and a UDV_CDevice target, and the public UDV_ calls build on them, reading the
 * INFO, identity and RD pages through scripted HID reports before they hand out letters. The
 * scripted reports are shared, ordered state: each answer() queues one expected command and its
 * reply. TearDown closes the API, collects stdout and fails on any unexpected report or any
 * scripted reply that was never consumed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/fake/RecordingPlatform.h"
#include "sdk/device/HidListing.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/discovery/DeviceFilter.h"
#include "sdk/udv.h"
#include "tests/support/HidScript.h"

namespace {

using platform::InterfaceClass;
using platform::fake::FakeUsbDevice;

const std::string kRootHub = "USB#ROOT_HUB30#4&1a2b3c&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
const std::string kHidPath = "\\\\?\\hid#vid_3c7a&pid_ea01#8&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::string kParent = "USB\\VID_3C7A&PID_EA01\\SN42";
constexpr std::uint8_t kInfoBlock[12] = {0x06, 0x05, 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kIdentityBlock[12] = {0x06, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::uint8_t kRdBlock[12] = {0x06, 0x05, 'R', 'D', 0, 0, 0, 0, 0, 0, 0, 0};

// The text of string descriptor 4 is a name padded with spaces to 21 characters, followed by the
// storage-mode vendor and product ids 3C7A and 0A01 as eight hex digits.
std::u16string type1String()
{
    std::u16string s = u"U3 Corvane Lock";
    s.resize(21, u' ');
    return s + u"3C7A0A01";
}

// The third '#' field of the path carries "serial&lun", which volume matching splits to tie each
// LUN back to serial SN42.
std::string diskPath(const std::string& instance)
{
    return "\\\\?\\usbstor#disk&ven_corvane&prod_lock#" + instance + "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
}

// A host without administrator rights with one type-7 drive in storage mode on the USB
// tree: it switches to HID mode when asked and then shows LUN 0 as E: and LUN 1 as F:.
class HidListingTest : public ::testing::Test {
protected:
    HidListingTest() : _scoped(fake)
    {
        // The filter is process-wide, so it is cleared first to make sure this drive's ids are
        // accepted.
        SetFilter(nullptr, nullptr, 0);
        fake.fakeRights.member = false;
        fake.fakeUsb.addController("\\\\.\\HCD0", kRootHub);
        fake.fakeUsb.addHub(kRootHub, 2);
        drive = FakeUsbDevice::make(0x3C7A, 0x0A01, type1String(), u"SN42");
        // After the switch request the drive comes back as EA01, the product id that the HID
        // collection and kParent carry.
        drive->switchTo = {{0x3C7A, 0xEA01}};
        fake.fakeUsb.attach(kRootHub, 2, drive);
        auto& hid = fake.fakeHid.add(kHidPath);
        hid.attributes = {0x3C7A, 0xEA01, 1};
        hid.serial = u"SN42";
        fake.fakeInterfaces.lists[InterfaceClass::Hid] = {{kHidPath, "", ""}};
        for (int lun = 0; lun < 2; ++lun) {
            const std::string path = diskPath("SN42&" + std::to_string(lun));
            fake.fakeInterfaces.lists[InterfaceClass::Disk].push_back({path, "", kParent});
            // Interface and volume share device type 7 and number 2+lun. The interface reports
            // partition 0 and the volume reports partition 1, which still matches for a removable
            // drive.
            fake.fakeVolumes.addInterfacePath(path, {7, 2u + lun, 0});
            const char letter = static_cast<char>('E' + lun);
            fake.fakeDrives.add(letter, platform::DriveType::Removable);
            fake.fakeVolumes.addVolume(letter);
            fake.fakeVolumes.setDeviceNumber(letter, {7, 2u + lun, 1});
        }
        // stdout is captured for the whole test so that a test or TearDown can read the SDK's
        // trace.
        testing::internal::CaptureStdout();
    }

    void TearDown() override
    {
        UDV_CloseAPI();
        trace = testing::internal::GetCapturedStdout();
        for (const auto& line : fake.fakeHid.unexpected())
            ADD_FAILURE() << "unexpected report: " << line;
        EXPECT_TRUE(hid().script.empty()) << hid().script.size() << " reports never came";
    }

    platform::fake::ScriptedHidDevice& hid() { return fake.fakeHid.device(kHidPath); }
    void answer(const std::uint8_t* block, const std::vector<std::uint8_t>& page)
    {
        hidscript::answerRead(hid(), 1, block, page);
    }
    static std::vector<std::uint8_t> infoPage(std::uint8_t type)
    {
        std::vector<std::uint8_t> page(512, 0);
        // Byte 172 of the INFO page holds the type passed in. The listing in this fixture answers
        // with 7, the type of the drive.
        page[172] = type;
        return page;
    }
    static std::vector<std::uint8_t> identityPage()
    {
        std::vector<std::uint8_t> page(512, 0);
        page[154] = 0xFF;
        page[155] = 0x01;
        return page;
    }

    // Opens the SDK and lists the drive, which answers its INFO, identity and RD pages.
    // The number of devices listed, 0 on failure.
    std::uint32_t listTokens(UDV_TokenListEntry* entries, std::uint32_t n)
    {
        if (UDV_InitAPI(nullptr) != UDV_OK)
            return 0;
        answer(kInfoBlock, infoPage(7));
        answer(kIdentityBlock, identityPage());
        std::vector<std::uint8_t> rd(512, 0);
        rd[0] = 0xA5;
        answer(kRdBlock, rd);
        for (std::uint32_t i = 0; i < n; ++i)
            entries[i].size = 19;
        std::uint32_t count = n;
        // count goes in as the number of entries available and comes back as the number listed.
        return UDV_ListTokens(entries, &count, nullptr, nullptr, 0) == UDV_OK ? count : 0;
    }

    platform::fake::RecordingPlatform fake;
    std::shared_ptr<FakeUsbDevice> drive;
    std::string trace;

private:
    platform::ScopedPlatform _scoped;
};

TEST_F(HidListingTest, ListingSwitchesTheDriveAndFillsItsToken)
{
    TokenRecord records[32];
    UDV_CDevice device;
    // A single call both switches the drive and fills one record. The device target becomes the
    // HID path rather than a drive letter.
    ASSERT_EQ(ListDevices(records, device, nullptr, nullptr, 0), 1u);
    EXPECT_TRUE(drive->switched);
    EXPECT_STREQ(records[0].serial, "SN42");
    EXPECT_STREQ(records[0].hidPath, kHidPath.c_str());
    EXPECT_EQ(records[0].hidReportMode, 1);
    EXPECT_EQ(std::string(records[0].driveLetters, 2), "EF");
    EXPECT_EQ(records[0].letterCount, 2u);
    EXPECT_EQ(device.Kind(), kTargetHidPath);
    EXPECT_STREQ(device.Target().hidPath, kHidPath.c_str());
    EXPECT_EQ(device.Target().hidReportMode, 1);
}

TEST_F(HidListingTest, ReadyOnlyWithLettersAndAnAnsweredInfoPage)
{
    TokenRecord records[32];
    UDV_CDevice device;
    std::uint32_t count = 99;
    answer(kInfoBlock, infoPage(7));
    // With letters present and the INFO page answered, the device counts as ready and count is
    // overwritten from 99 to 1.
    EXPECT_TRUE(isFinished_HIDmode(records, device, count));
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(std::string(records[0].driveLetters, 2), "EF");
    EXPECT_STREQ(records[0].hidPath, kHidPath.c_str());

    // The device refuses the INFO page.
    auto replies = hidscript::dataReports(infoPage(7));
    replies.push_back(hidscript::statusReport(1));
    // The data comes back followed by a status report of 1, which fails the read, so readiness is
    // refused and count drops to 0.
    hid().expect(hidscript::commandReport(1, kInfoBlock, 512, 8, true), replies);
    EXPECT_FALSE(isFinished_HIDmode(records, device, count));
    EXPECT_EQ(count, 0u);

    // Its volumes are gone: '?' letters, and the INFO page is not even asked for.
    fake.fakeVolumes.setDeviceNumber('E', {7, 9, 0});
    fake.fakeVolumes.setDeviceNumber('F', {7, 9, 0});
    EXPECT_FALSE(isFinished_HIDmode(records, device, count));

    // An administrator is never in HID mode.
    fake.fakeRights.member = true;
    UDV_CDevice admin;
    EXPECT_FALSE(isFinished_HIDmode(records, admin, count));
}

TEST_F(HidListingTest, TheTraceShowsEmptyLetterSlotsWithoutNulBytes)
{
    TokenRecord records[32];
    UDV_CDevice device;
    std::uint32_t count = 0;
    answer(kInfoBlock, infoPage(7));
    ASSERT_TRUE(isFinished_HIDmode(records, device, count));
    const std::string text = testing::internal::GetCapturedStdout();
    // Capture restarts here so that TearDown still has an open capture to end.
    testing::internal::CaptureStdout();
    // Slots past letterCount print as '-', so the four-slot array is traced as E,F,-,- with its
    // count of 2 and without raw NUL bytes.
    EXPECT_NE(text.find("DRV.bDrv:E,F,-,- = 2"), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST_F(HidListingTest, ListTokensReadsPagesOverHidAndHandsOutTheLetters)
{
    UDV_TokenListEntry entries[2] = {};
    ASSERT_EQ(listTokens(entries, 2), 1u);
    EXPECT_EQ(entries[0].count, 2u);
    EXPECT_EQ(std::string(entries[0].driveLetters, 2), "EF");
    // The first letter is handed out as the secure drive and the second as the public one.
    EXPECT_EQ(entries[0].secureLetter, 'E');
    EXPECT_EQ(entries[0].publicLetter, 'F');

    // The public drive's write-protect bit is read with its LUN taken from its position.
    answer(kInfoBlock, infoPage(7));
    answer(kIdentityBlock, identityPage());
    // Byte 4 of this command block carries LUN 1 for F:, the second letter. In the reply, bit 0x80
    // of byte 3 is what comes back as flag 1.
    const std::uint8_t modeSense[12] = {0x5A, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    answer(modeSense, {0, 0, 0, 0x80, 0, 0, 0, 0});
    std::uint8_t flag = 0;
    EXPECT_EQ(UDV_GetWriteProtect('f', &flag), UDV_OK);
    EXPECT_EQ(flag, 1);
}

TEST_F(HidListingTest, DeviceThatDoesNotAnswerItsPagesIsUnready)
{
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    // Three listings, each giving the INFO page read its three attempts.
    for (int i = 0; i < 9; ++i)
        hid().expect(hidscript::commandReport(1, kInfoBlock, 512, 8, true));
    UDV_TokenListEntry entry{};
    entry.size = 19;
    std::uint32_t count = 1;
    // The listing uses up all nine scripted INFO reads and only then reports the device unready.
    EXPECT_EQ(UDV_ListTokens(&entry, &count, nullptr, nullptr, 0), UDV_ERR_DEVICE_UNREADY);
}

TEST_F(HidListingTest, DeviceInfoNeedsTheDeviceFullyBack)
{
    UDV_TokenListEntry entry{};
    ASSERT_EQ(listTokens(&entry, 1), 1u);

    fake.fakeVolumes.setDeviceNumber('E', {7, 9, 0});
    fake.fakeVolumes.setDeviceNumber('F', {7, 9, 0});
    UDV_DeviceInfo info{};
    info.size = 299;
    // After a successful listing, moving both volumes away makes the lookup by letter fail. The
    // readiness query still returns UDV_OK but reports 0.
    EXPECT_EQ(UDV_GetDeviceInfo('E', &info), UDV_ERR_DRIVE_NOT_FOUND);
    std::uint32_t ready = 1;
    EXPECT_EQ(UDV_isReady_HIDmode(&ready), UDV_OK);
    EXPECT_EQ(ready, 0u);
}

}  // namespace
