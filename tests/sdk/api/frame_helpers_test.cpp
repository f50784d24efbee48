/*
 * Tests the helpers behind the API frame. It covers the LUN role tables and the secure-index
 * adjustment, volume acquire and release with their retry limits, and the ready polling. Retries
 * and waits advance the fake's virtual clock, and queued per-call results on the fake volumes make
 * chosen attempts fail.
 */
#include <gtest/gtest.h>

#include "platform/OsError.h"
#include "sdk/device/LunRoles.h"
#include "sdk/device/VolumeAccess.h"
#include "sdk/device/WaitUntilReady.h"
#include "sdk/udv.h"
#include "tests/support/RecordingFixture.h"

namespace {

using platform::fake::Reply;

TEST(LunRoles, TablesWithAndWithoutTheDeviceFlag)
{
    struct Case {
        std::uint32_t type;
        bool flag;
        std::optional<LunRoles> roles;
    };
    // The fields are count, ap, secure and pub, and -1 means no LUN for that role. For example,
    // type 21 without the flag has ap 0 and secure 1, while with the flag the two swap. Types 15,
    // 28 and 14 each lack a table in one or both flag states.
    const Case cases[] = {
        {3, false, LunRoles{1, -1, -1, 0}},  {15, false, LunRoles{1, -1, -1, 0}}, {7, false, LunRoles{2, -1, 0, 1}},
        {8, false, LunRoles{1, -1, 0, 0}},   {21, false, LunRoles{2, 0, 1, -1}},  {30, false, LunRoles{1, 0, -1, -1}},
        {31, false, LunRoles{3, 0, 1, 2}},   {21, true, LunRoles{2, 1, 0, -1}},   {28, true, LunRoles{2, 0, 1, -1}},
        {33, true, LunRoles{2, -1, 1, 0}},   {15, true, std::nullopt},            {28, false, std::nullopt},
        {14, false, std::nullopt},           {14, true, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = GetLunRoles(c.type, c.flag);
        ASSERT_EQ(got.has_value(), c.roles.has_value()) << c.type << (c.flag ? " with flag" : "");
        if (!got)
            continue;
        EXPECT_EQ(got->count, c.roles->count) << c.type;
        EXPECT_EQ(got->ap, c.roles->ap) << c.type;
        EXPECT_EQ(got->secure, c.roles->secure) << c.type;
        EXPECT_EQ(got->pub, c.roles->pub) << c.type;
    }
}

TEST(LunRoles, SecureAreaOnTheOnlyLunOfOneControllerOnly)
{
    LunRoles roles = *GetLunRoles(3, false);
    // For type 3, 0x2311 removes the secure LUN and 0x2310 restores it to 0, even after it was -1.
    // Type 7 keeps secure 0 and public 1.
    AdjustSecureIndex(roles, 3, 0x2311);
    EXPECT_EQ(roles.secure, -1);
    AdjustSecureIndex(roles, 3, 0x2310);
    EXPECT_EQ(roles.secure, 0);
    LunRoles seven = *GetLunRoles(7, false);
    AdjustSecureIndex(seven, 7, 0x2310);
    EXPECT_EQ(seven.secure, 0);
    EXPECT_EQ(seven.pub, 1);
}

class FrameHelpers : public RecordingFixture {
protected:
    UDV_CDevice device;
    // Targets drive E with a null handle before each test.
    FrameHelpers() { device.SetTarget('E', kNullHandle); }
};

TEST_F(FrameHelpers, VolumeHeldOpenElsewhereFailsToLockAfterSixAttempts)
{
    // All six lock attempts are denied. Each takes 1000 ms on the virtual clock, and afterwards no
    // handle stays open.
    volumes().lockResults.assign(6, platform::oserr::kAccessDenied);
    platform::OsHandle handle = 0;
    const auto before = fake.virtualClock.nowMs();
    EXPECT_EQ(AcquireVolume(device, 'E', handle), VolumeStep::LockFailed);
    EXPECT_EQ(volumes().locks, 6);
    EXPECT_EQ(fake.virtualClock.nowMs() - before, 6000u);
    EXPECT_EQ(handle, platform::kInvalidHandle);
    EXPECT_EQ(volumes().openHandles(), 0);
}

TEST_F(FrameHelpers, AcquireAndReleaseOutcomes)
{
    platform::OsHandle handle = 0;
    // Q is not a fake volume, so opening it fails.
    EXPECT_EQ(AcquireVolume(device, 'Q', handle), VolumeStep::OpenFailed);

    // The first lock is denied and the second succeeds. Then four dismount failures give
    // DismountFailed, and the handle is closed.
    volumes().lockResults = {platform::oserr::kAccessDenied, 0};
    volumes().dismountResults.assign(4, platform::oserr::kAccessDenied);
    EXPECT_EQ(AcquireVolume(device, 'E', handle), VolumeStep::DismountFailed);
    EXPECT_EQ(volumes().openHandles(), 0);

    // With the queued failures used up, the third acquisition succeeds and keeps one handle open.
    EXPECT_EQ(AcquireVolume(device, 'E', handle), VolumeStep::Done);
    EXPECT_EQ(volumes().openHandles(), 1);
    // Six unlock failures give UnlockFailed, yet the handle is still closed and invalidated.
    volumes().unlockResults.assign(6, platform::oserr::kAccessDenied);
    EXPECT_EQ(ReleaseVolume(device, handle), VolumeStep::UnlockFailed);
    EXPECT_EQ(handle, platform::kInvalidHandle);
    EXPECT_EQ(volumes().openHandles(), 0) << "closed whatever the unlock did";
}

TEST_F(FrameHelpers, WaitUntilReadyPollsTriesPlusOneTimesAndNeverReportsNotReady)
{
    volumes().respondWith([](const auto&) { return Reply::checkCondition(6, 0x28); });
    std::uint8_t sense[18] = {};
    const auto before = fake.virtualClock.nowMs();
    // Three tries mean four TEST UNIT READY polls, 500 ms apart, for 2000 ms, followed by one
    // REQUEST SENSE, five commands in all. The result is Polled although the drive never got
    // ready.
    EXPECT_EQ(WaitUntilReady(device, true, sense, sizeof sense, 3, 500, std::nullopt), ReadyPoll::Polled);
    ASSERT_EQ(sent().size(), 5u);
    EXPECT_EQ(sent()[3].cdb[0], 0x00);
    EXPECT_EQ(sent()[4].cdb[0], 0x03) << "the sense is asked for after the last failure";
    EXPECT_EQ(fake.virtualClock.nowMs() - before, 2000u);
}

TEST_F(FrameHelpers, WaitUntilReadyStopsOnTheSenseKeyOrWhenReady)
{
    int polls = 0;
    // The first two polls answer sense key 6. The third answers 2, the stop key passed at 750, so
    // polling ends after 3 of the 30 tries.
    volumes().respondWith([&](const auto&) { return ++polls < 3 ? Reply::checkCondition(6) : Reply::checkCondition(2); });
    EXPECT_EQ(WaitUntilReady(device, false, nullptr, 0, 30, 300, std::uint8_t{2}), ReadyPoll::Polled);
    EXPECT_EQ(polls, 3);

    volumes().clearRecord();
    volumes().respondWith([](const auto&) { return Reply::good(); });
    // Sense is asked for with no buffer, so the call returns NoSensePlace. The second call's
    // single good poll is the only command recorded.
    EXPECT_EQ(WaitUntilReady(device, true, nullptr, 0, 30, 300, std::nullopt), ReadyPoll::NoSensePlace);
    EXPECT_EQ(WaitUntilReady(device, false, nullptr, 0, 30, 300, std::nullopt), ReadyPoll::Polled);
    EXPECT_EQ(sent().size(), 1u);

    UDV_CDevice hid;
    hid.SetHidTarget("hid", 3, 1);
    // A HID target is not polled, and no command is added.
    EXPECT_EQ(WaitUntilReady(hid, false, nullptr, 0, 30, 300, std::nullopt), ReadyPoll::HidTarget);
    EXPECT_EQ(sent().size(), 1u);
}

}  // namespace
