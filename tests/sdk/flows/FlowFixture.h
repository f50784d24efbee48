#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emulator/Journal.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/udv.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/StandInPaths.h"

// How the SDK reaches the stand-in drives in a flow: as an administrator through
// pass-through, or without administrator rights through the USB tree and HID reports.
enum class Transport { PassThrough, Hid };

inline std::string transportName(const ::testing::TestParamInfo<Transport>& info)
{
    switch (info.param) {
    case Transport::PassThrough:
        return "PassThrough";
    case Transport::Hid:
        return "Hid";
    }
    return "Unknown";
}

// The SDK opened on the stand-in host, with helpers to plug drives in and list them.
class FlowFixture : public StandInFixture, public ::testing::WithParamInterface<Transport> {
protected:
    FlowFixture() : StandInFixture(/*administrator=*/GetParam() == Transport::PassThrough) {}
    bool hid() const { return GetParam() == Transport::Hid; }

    void SetUp() override { ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK); }
    void TearDown() override
    {
        UDV_CloseAPI();
        // Every command reached the drives the way the mode says.
        for (const auto& d : store().list())
            for (const auto& entry : emulator::readJournal(store().journalPath(d.config.serial)))
                EXPECT_EQ(entry.value("via", "") == "hid", hid()) << entry.dump();
    }

    std::string plug(emulator::DeviceConfig config) { return store().create(std::move(config), true); }

    // Lists into `capacity` prepared entries; the result code goes to `result`.
    std::vector<UDV_TokenListEntry> list(int& result, std::uint32_t capacity = 8)
    {
        std::vector<UDV_TokenListEntry> entries(capacity);
        for (auto& e : entries)
            e.size = 19;
        std::uint32_t count = capacity;
        result = UDV_ListTokens(entries.data(), &count, nullptr, nullptr, 0);
        entries.resize(result == UDV_OK ? count : 0);
        return entries;
    }
    std::vector<UDV_TokenListEntry> list()
    {
        int result = 0;
        auto entries = list(result);
        EXPECT_EQ(result, UDV_OK);
        return entries;
    }

    // The drive letter the host gave a LUN of the drive.
    char letter(const std::string& serial, std::size_t lun) { return testsupport::letterOf(serial, lun); }

    emulator::ControllerState state(const std::string& serial) { return store().get(serial).state; }

    // Aims a device object at the drive the way the SDK reaches it: its letter, or in HID
    // mode the drive's HID collection.
    void aim(UDV_CDevice& device, const std::string& serial, char drive)
    {
        if (!hid()) {
            device.SetTarget(drive, kNullHandle);
            return;
        }
        const auto config = store().get(serial).config;
        const std::string path = testsupport::hidPathOf(serial);
        device.SetHidTarget(path.c_str(), static_cast<std::uint32_t>(path.size() + 1), config.hidType);
    }

    // Operation codes of the commands the drive received since the journal was last cleared.
    std::vector<std::string> journalBlocks(const std::string& serial)
    {
        std::vector<std::string> blocks;
        for (const auto& entry : emulator::readJournal(store().journalPath(serial)))
            blocks.push_back(entry.value("cdb", std::string()));
        return blocks;
    }
    void clearJournal(const std::string& serial) { emulator::clearJournal(store().journalPath(serial)); }
};
