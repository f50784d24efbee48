// The SDK without administrator rights against the stand-in drive: found on the USB tree,
// switched into HID mode, listed with its letters and driven through HID reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/Journal.h"
#include "platform/emulated/EmulatedHost.h"
#include "platform/emulated/HostRights.h"
#include "sdk/udv.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TempDir.h"

namespace {

class HidModeTest : public StandInFixture {
protected:
public:
    static emulator::DeviceConfig Drive() { return smallDrive(7); }

protected:
    HidModeTest() : StandInFixture(/*administrator=*/false) {}
    void SetUp() override
    {
        std::uint32_t version = 0;
        ASSERT_EQ(UDV_InitAPI(&version), 0);
    }
    void TearDown() override { UDV_CloseAPI(); }

    int list(UDV_TokenListEntry& entry, std::uint32_t& count)
    {
        std::memset(&entry, 0, sizeof entry);
        entry.size = 19;
        count = 1;
        const std::uint32_t vendors[] = {0x3C7A}, products[] = {0x5EC1};
        return UDV_ListTokens(&entry, &count, vendors, products, 1);
    }
};

TEST_F(HidModeTest, AStorageModeDriveIsSwitchedListedAndAnswersOverHid)
{
    for (std::uint8_t hidType : {1, 2}) {
        SCOPED_TRACE(int(hidType));
        auto config = smallDrive(7, "SN000" + std::to_string(hidType));
        config.hidType = hidType;
        const std::string serial = store().create(config, true);
        std::uint32_t hid = 0;
        ASSERT_EQ(UDV_isHID(&hid), 0);
        EXPECT_EQ(hid, 1u);

        UDV_TokenListEntry entry;
        std::uint32_t count = 0;
        ASSERT_EQ(list(entry, count), 0);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(+entry.count, 2u);
        EXPECT_EQ(std::string(entry.driveLetters, 2), "DE");
        EXPECT_TRUE(store().get(serial).state.hidMode);

        std::uint32_t ready = 0;
        ASSERT_EQ(UDV_isReady_HIDmode(&ready), 0);
        EXPECT_EQ(ready, 1u);
        UDV_DeviceInfo info{};
        info.size = 299;
        ASSERT_EQ(UDV_GetDeviceInfo('E', &info), 0);
        EXPECT_EQ(+info.deviceType, 7u);
        EXPECT_STREQ(info.serialNumber, serial.c_str());

        // Every command went through the HID endpoint.
        const auto journal = emulator::readJournal(store().journalPath(serial));
        ASSERT_FALSE(journal.empty());
        for (const auto& e : journal)
            EXPECT_EQ(e.value("via", ""), "hid") << e.dump();

        // Plugged in again it is a storage device until the next listing switches it.
        store().unplug(serial);
        store().plug(serial);
        EXPECT_EQ(UDV_isReady_HIDmode(&ready), 0);
        EXPECT_EQ(ready, 1u) << "the readiness check switches it too";
        store().remove(serial);
    }
}

// Whether the SDK takes HID mode: a version-6 workstation never asks the membership, every
// other system does.
TEST(HidModeRights, TheSystemVersionDecidesWhetherMembershipCounts)
{
    if (testsupport::kStandInOverLinux)
        GTEST_SKIP() << "the emulated host's system versions; the Linux host always answers version 10";
    using platform::emulated::parseOsVersion;
    struct Case {
        const char* version;  // nullptr: unreadable
        bool administrator;
        int result;
        std::uint32_t hid;
    } cases[] = {
        {"10.0", false, 0, 1},           {"10.0", true, 0, 0},       {"6.1-workstation", false, 0, 0},
        {"6.1-server", false, 0, 1},     {"5.1", false, 0, 1},       {nullptr, false, UDV_ERR_VERSION_PROBE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "unreadable");
        const testsupport::TempDir folder("rights");
        {
            const auto version = c.version ? parseOsVersion(c.version) : std::nullopt;
            ASSERT_EQ(version.has_value(), c.version != nullptr);
            platform::emulated::EmulatedHost host(folder.string(), std::make_unique<platform::VirtualClock>(),
                                                  c.administrator, version);
            platform::ScopedPlatform scoped(host);
            host.store().create(HidModeTest::Drive(), true);
            std::uint32_t v = 0;
            ASSERT_EQ(UDV_InitAPI(&v), 0);
            std::uint32_t hid = 7;
            EXPECT_EQ(UDV_isHID(&hid), c.result);
            if (c.result == 0) {
                EXPECT_EQ(hid, c.hid);
            }
            // Taken for an administrator without being one, the SDK is refused pass-through
            // and finds nothing; in HID mode it finds the drive.
            if (c.version && !c.administrator) {
                UDV_TokenListEntry entry{};
                entry.size = 19;
                std::uint32_t count = 1;
                const std::uint32_t vendors[] = {0x3C7A}, products[] = {0x5EC1};
                const int listed = UDV_ListTokens(&entry, &count, vendors, products, 1);
                EXPECT_EQ(listed == 0 && count == 1, c.hid == 1) << listed;
            }
            UDV_CloseAPI();
        }
    }
}

}  // namespace
