#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "emulator/DeviceConfig.h"
#include "emulator/DeviceStore.h"
#include "platform/Platform.h"
#include "tests/support/SmallDrive.h"
#include "tests/support/StandInBackend.h"
#include "tests/support/TempDir.h"

// A fresh state directory with the stand-in host (StandInBackend.h) installed as the
// process's platform on a virtual clock, removed again after the test.
class StandInFixture : public ::testing::Test {
protected:
    // `administrator` false: the process is not one, so the SDK works in HID mode.
    explicit StandInFixture(bool administrator = true)
        : _dir("standin"), _backend(_dir.string(), administrator), host(_backend.host()), _scoped(host)
    {
    }

    // A small type-7 drive (64 MiB, unit 2048 sectors) with the cheapest password hash.
    static emulator::DeviceConfig smallDrive(std::uint8_t type = 7, const std::string& serial = "SN0001")
    {
        return testsupport::SmallDrive(type, serial);
    }

    emulator::DeviceStore& store() { return _backend.store(); }
    const std::string& dir() const { return _dir.path().native(); }

private:
    testsupport::TempDir _dir;  // first made, last removed
    testsupport::StandInBackend _backend;

protected:
    testsupport::StandInBackend::Host& host;

private:
    platform::ScopedPlatform _scoped;
};
