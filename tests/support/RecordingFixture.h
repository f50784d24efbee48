#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/fake/RecordingPlatform.h"

// Installs a recording backend with one removable volume E: for the length of a test and
// fails the test when a command arrived that the script did not expect.
class RecordingFixture : public ::testing::Test {
protected:
    RecordingFixture() : _scoped(fake)
    {
        fake.fakeVolumes.addVolume('E');
        fake.fakeDrives.add('E', platform::DriveType::Removable);
    }

    void TearDown() override
    {
        for (const auto& line : volumes().unexpected())
            ADD_FAILURE() << "unexpected command: " << line;
    }

    platform::fake::RecordingVolumes& volumes() { return fake.fakeVolumes; }
    const std::vector<platform::fake::RecordedCommand>& sent() { return fake.fakeVolumes.commands(); }

    // A 12-byte block from its leading bytes.
    static std::vector<std::uint8_t> block(std::initializer_list<std::uint8_t> head)
    {
        std::vector<std::uint8_t> b(12, 0);
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    }

    platform::fake::RecordingPlatform fake;

private:
    platform::ScopedPlatform _scoped;
};
