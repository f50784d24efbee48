#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/DeviceConfig.h"
#include "emulator/DeviceStore.h"
#include "platform/Platform.h"
#include "platform/emulated/EmulatedHost.h"
#include "tests/support/SmallDrive.h"

// A fresh state directory with the emulated host installed as the process's platform on a
// virtual clock, removed again after the test.
class StandInFixture : public ::testing::Test {
protected:
    // `administrator` false: the process is not one, so the SDK works in HID mode.
    explicit StandInFixture(bool administrator = true)
        : _dir(makeDir()),
          host(_dir, std::make_unique<platform::VirtualClock>(), administrator),
          _scoped(host)
    {
    }
    ~StandInFixture() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    // A small type-7 drive (64 MiB, unit 2048 sectors) with the cheapest password hash.
    static emulator::DeviceConfig smallDrive(std::uint8_t type = 7, const std::string& serial = "SN0001")
    {
        return testsupport::SmallDrive(type, serial);
    }

    emulator::DeviceStore& store() { return host.store(); }
    const std::string& dir() const { return _dir; }

private:
    static std::string makeDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    std::string _dir;

protected:
    platform::emulated::EmulatedHost host;

private:
    platform::ScopedPlatform _scoped;
};
