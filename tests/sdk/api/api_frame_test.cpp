/*
 * Tests the outer frame of the SDK's C API. It covers the init and close lifecycle, the answers
 * drive operations give before any listing, argument checks, a listing that finds nothing, the
 * isHID decision, CheckMountPath and the packed record layouts. sent() records the commands the
 * SDK issued to the fake platform, so an empty record shows that a call never reached a device.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

#include "sdk/udv.h"
#include "tests/support/RecordingFixture.h"

namespace {

// Every test starts and ends with the SDK closed.
class ApiFrame : public RecordingFixture {
protected:
    // Closes unconditionally, so a test that fails midway does not leave the SDK open for the next
    // one. When the SDK is already closed, the call just answers ALREADY_CLOSED, and that result
    // is ignored.
    void TearDown() override
    {
        UDV_CloseAPI();
        RecordingFixture::TearDown();
    }
};

TEST_F(ApiFrame, LifecycleAnswersInOrder)
{
    // Before init, Login answers NOT_INITIALISED and close answers ALREADY_CLOSED.
    EXPECT_EQ(UDV_Login('E', "pw", 2), UDV_ERR_NOT_INITIALISED);
    EXPECT_EQ(UDV_CloseAPI(), UDV_ERR_ALREADY_CLOSED);
    std::uint32_t version = 0;
    // Init writes the API version through the pointer; 345 shows the pointer may be null.
    EXPECT_EQ(UDV_InitAPI(&version), UDV_OK);
    EXPECT_EQ(version, 0x20161129u);
    // A second init without a close is rejected. After one close, a further close is rejected
    // again.
    EXPECT_EQ(UDV_InitAPI(&version), UDV_ERR_ALREADY_INITIALISED);
    EXPECT_EQ(UDV_CloseAPI(), UDV_OK);
    EXPECT_EQ(UDV_CloseAPI(), UDV_ERR_ALREADY_CLOSED);
    // No lifecycle call issues any device command.
    EXPECT_TRUE(sent().empty());
}

TEST_F(ApiFrame, BeforeAnyListingEveryDriveOperationAnswersDeviceError)
{
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    UDV_DeviceInfo info{};
    // 299 equals sizeof(UDV_DeviceInfo) as checked in Records, so the size check passes and only
    // the missing listing decides the result.
    info.size = 299;
    std::uint32_t unit = 0, attempts = 0, maximum = 0;
    std::uint8_t flag = 0, state = 0;
    char hint[32];
    // All the calls run while the array is initialised, in order, and only then are their results
    // compared. Every argument is valid, so each call answers DEVICE purely because no listing has
    // been made.
    const std::pair<const char*, int> calls[] = {
        {"login", UDV_Login('E', "pw", 2)},
        {"logout", UDV_Logout('E', "pw", 2, 0)},
        {"info", UDV_GetDeviceInfo('E', &info)},
        {"unit", UDV_GetUnitSize('E', &unit)},
        {"write protect", UDV_GetWriteProtect('E', &flag)},
        {"no-password logout", UDV_Support_Logout_NonPW('E', &flag)},
        {"set", UDV_SetPassword_Hint('E', "pw", 2, "h", 1, 0, nullptr, 0)},
        {"change", UDV_ChangePassword_Hint('E', "pw", 2, "new", 3, nullptr, 0)},
        {"disable", UDV_DisablePassword('E', "pw", 2)},
        {"hint", UDV_GetPassword_Hint('E', hint, sizeof hint)},
        {"status", UDV_GetStatus('E', &state, &attempts, &maximum)},
    };
    for (const auto& [name, result] : calls)
        EXPECT_EQ(result, UDV_ERR_DEVICE) << name;
    // None of these calls sends a command.
    EXPECT_TRUE(sent().empty());
}

TEST_F(ApiFrame, ArgumentsAreCheckedBeforeTheDevice)
{
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    // 17 bytes is one past the password length that is accepted, and 33 is one past the hint
    // length that is accepted.
    const std::string seventeen(17, 'a');
    const std::string hint33(33, 'h');
    UDV_DeviceInfo info{};
    // One byte short of the record size, so the size field is rejected.
    info.size = 298;
    UDV_TokenListEntry entries[2]{};
    std::uint32_t count = 2, attempts = 0;
    std::uint8_t state = 0;
    char buffer[64];
    // Each entry breaks one rule: a non-letter drive, a password of 0 or 17 bytes, a space or DEL
    // byte in a password, a value of 2 for keep-volume, erase or format, a 33-byte hint, a hint
    // length of 40 or 0, a null pointer, a size of 298, or 257 pairs.
    const std::pair<const char*, int> calls[] = {
        {"login, not a letter", UDV_Login('5', "pw", 2)},
        {"login, 17 bytes", UDV_Login('E', seventeen.c_str(), 17)},
        {"login, space", UDV_Login('E', "pass word", 9)},
        {"login, empty", UDV_Login('E', "pw", 0)},
        {"login, no password", UDV_Login('E', nullptr, 2)},
        {"logout, keep volume 2", UDV_Logout('E', "pw", 2, 2)},
        {"set, 33-byte hint", UDV_SetPassword_Hint('E', "pw", 2, hint33.c_str(), 33, 0, nullptr, 0)},
        {"set, erase 2", UDV_SetPassword_Hint('E', "pw", 2, "h", 1, 2, nullptr, 0)},
        {"set, format 2", UDV_SetPassword_Hint('E', "pw", 2, "h", 1, 0, nullptr, 2)},
        {"set, DEL byte", UDV_SetPassword_Hint('E', "p\x7f", 2, "h", 1, 0, nullptr, 0)},
        {"change, 33-byte hint", UDV_ChangePassword_Hint('E', "old", 3, "new", 3, hint33.c_str(), 33)},
        {"change, no new", UDV_ChangePassword_Hint('E', "old", 3, nullptr, 3, nullptr, 0)},
        {"change, bad old", UDV_ChangePassword_Hint('E', "o d", 3, "new", 3, nullptr, 0)},
        {"disable, 17 bytes", UDV_DisablePassword('E', seventeen.c_str(), 17)},
        {"hint, length 40", UDV_GetPassword_Hint('E', buffer, 40)},
        {"hint, length 0", UDV_GetPassword_Hint('E', buffer, 0)},
        {"hint, no buffer", UDV_GetPassword_Hint('E', nullptr, 10)},
        {"status, no output", UDV_GetStatus('E', &state, &attempts, nullptr)},
        {"info, size 298", UDV_GetDeviceInfo('E', &info)},
        {"info, no record", UDV_GetDeviceInfo('E', nullptr)},
        {"unit, no output", UDV_GetUnitSize('E', nullptr)},
        {"list, no entries", UDV_ListTokens(nullptr, &count, nullptr, nullptr, 0)},
        {"list, no count", UDV_ListTokens(entries, nullptr, nullptr, nullptr, 0)},
        {"list, 257 pairs", UDV_ListTokens(entries, &count, nullptr, nullptr, 257)},
        {"isHID, no output", UDV_isHID(nullptr)},
        {"HID ready, no output", UDV_isReady_HIDmode(nullptr)},
    };
    for (const auto& [name, result] : calls)
        EXPECT_EQ(result, UDV_ERR_PARAMETER) << name;
    // These calls answer PARAMETER rather than DEVICE although nothing has been listed, so the
    // argument checks come before the listing check and before any device traffic.
    EXPECT_TRUE(sent().empty());
}

TEST_F(ApiFrame, ListingWithNothingAttachedRetriesForThreeSecondsThenAnswers19)
{
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    UDV_TokenListEntry entries[4]{};
    // 19 is sizeof(UDV_TokenListEntry), as checked in Records.
    for (auto& e : entries)
        e.size = 19;
    std::uint32_t count = 4;
    // E: is a plain removable drive: its inquiry data carry no signature of ours.
    volumes().respondWith([](const auto&) { return platform::fake::Reply::good(std::vector<std::uint8_t>(44, 0x20)); });
    // SDK waits advance the fake's virtual clock instead of real time, which makes the 3000 ms
    // difference exact.
    const auto before = fake.virtualClock.nowMs();
    EXPECT_EQ(UDV_ListTokens(entries, &count, nullptr, nullptr, 0), UDV_ERR_DRIVE_NOT_FOUND);
    EXPECT_EQ(fake.virtualClock.nowMs() - before, 3000u);
    // After a failed listing, E: is still unknown to the SDK, so Login answers DEVICE.
    EXPECT_EQ(UDV_Login('E', "pw", 2), UDV_ERR_DEVICE);
}

TEST_F(ApiFrame, IsHidFollowsTheRightsOfTheProcess)
{
    struct Case {
        const char* name;
        platform::OsVersion version;
        // std::nullopt means membership cannot be tested.
        std::optional<bool> member;
        bool readable;
        int result;
        std::uint32_t hid;
    };
    // Version 6 skips or asks for membership depending on the fourth version field, 1 or 3.
    // Version 10 follows membership. Untestable membership gives 0. An unreadable version answers
    // VERSION_PROBE and leaves the output unchanged.
    const Case cases[] = {
        {"version 6 workstation skips the membership test", {6, 1, 0, 1}, false, true, UDV_OK, 0},
        {"version 6 server asks for membership", {6, 1, 0, 3}, false, true, UDV_OK, 1},
        {"version 10, member", {10, 0, 0, 1}, true, true, UDV_OK, 0},
        {"version 10, not a member", {10, 0, 0, 1}, false, true, UDV_OK, 1},
        {"membership untestable counts as administrator", {5, 1, 0, 1}, std::nullopt, true, UDV_OK, 0},
        {"version unreadable", {10, 0, 0, 1}, true, false, UDV_ERR_VERSION_PROBE, 7},
    };
    ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK);
    for (const auto& c : cases) {
        fake.fakeRights.version = c.version;
        fake.fakeRights.member = c.member;
        fake.fakeRights.versionReadable = c.readable;
        // The output is preset to 7 so that a case the call does not write is visible; the last
        // case expects this 7.
        std::uint32_t hid = 7;
        EXPECT_EQ(UDV_isHID(&hid), c.result) << c.name;
        EXPECT_EQ(hid, c.hid) << c.name;
    }
}

TEST_F(ApiFrame, CheckMountPathNeedsAFileSystemWithTwoClusters)
{
    char path[256] = {};
    // Called without InitAPI. E: has no free-space record yet.
    EXPECT_EQ(CheckMountPath('E', path, sizeof path), UDV_ERR_NOT_MOUNTED) << "no medium";
    // The two records differ only in their last field: 1 answers NOT_MOUNTED and 2 answers OK.
    fake.fakeDrives.setFreeSpace('E', 0, platform::DiskSpace{1, 512, 0, 1});
    EXPECT_EQ(CheckMountPath('E', path, sizeof path), UDV_ERR_NOT_MOUNTED);
    fake.fakeDrives.setFreeSpace('E', 0, platform::DiskSpace{1, 512, 0, 2});
    // A lower-case letter is accepted, and the path comes back upper-case as "E:".
    EXPECT_EQ(CheckMountPath('e', path, sizeof path), UDV_OK);
    EXPECT_STREQ(path, "E:");
}

TEST(Records, LayoutsArePacked)
{
    // The sizes and offsets show the records carry no padding. For example, secureLetter at 18 is
    // the last byte of the 19-byte entry.
    EXPECT_EQ(sizeof(UDV_TokenListEntry), 19u);
    EXPECT_EQ(offsetof(UDV_TokenListEntry, count), 12u);
    EXPECT_EQ(offsetof(UDV_TokenListEntry, secureLetter), 18u);
    EXPECT_EQ(sizeof(UDV_DeviceInfo), 299u);
    const std::pair<std::size_t, std::size_t> offsets[] = {
        {offsetof(UDV_DeviceInfo, productId), 9},       {offsetof(UDV_DeviceInfo, serialNumber), 14},
        {offsetof(UDV_DeviceInfo, manufacturer), 143},  {offsetof(UDV_DeviceInfo, product), 168},
        {offsetof(UDV_DeviceInfo, identity176), 193},   {offsetof(UDV_DeviceInfo, identity156), 202},
        {offsetof(UDV_DeviceInfo, identity184), 219},   {offsetof(UDV_DeviceInfo, firmwareVersion), 224},
        {offsetof(UDV_DeviceInfo, publicSectors), 233}, {offsetof(UDV_DeviceInfo, secureSectors), 241},
        {offsetof(UDV_DeviceInfo, deviceType), 253},    {offsetof(UDV_DeviceInfo, passwordSet), 261},
        {offsetof(UDV_DeviceInfo, attempts), 273},      {offsetof(UDV_DeviceInfo, zero285), 285},
        {offsetof(UDV_DeviceInfo, deviceCode), 297},
    };
    for (const auto& [actual, expected] : offsets)
        EXPECT_EQ(actual, expected);
}

}  // namespace
