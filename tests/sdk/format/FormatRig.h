#pragma once
#include <cstdint>

#include "platform/Platform.h"
#include "platform/fake/RecordingPlatform.h"
#include "sdk/device/UDV_CDevice.h"
#include "sdk/format/FormatVolume.h"
#include "tests/support/ImageDrive.h"
#include "tests/support/SparseImage.h"
#include "tests/support/TempDir.h"

// One LUN of `sectors` behind drive letter E, answered out of a sparse image, and a device
// object aimed at it. The controller reports a cluster hint byte and an allocation unit.
struct FormatRig {
    explicit FormatRig(std::uint64_t sectors, std::uint32_t unit = 8192, std::uint8_t hintByte = 0)
        : image(dir / "lun.img", sectors)
    {
        drive.addLun(fake.fakeVolumes, 'E', image);
        testsupport::ImageDrive::Page identity{};
        identity[396] = hintByte;
        drive.pages[testsupport::ImageDrive::kIdentity] = identity;
        drive.pages[testsupport::ImageDrive::kRd] = testsupport::ImageDrive::rdPageWithUnit(unit);
        drive.install(fake.fakeVolumes);
        device.SetTarget('E', kNullHandle);
    }

    int format(const char* label, std::uint8_t unit = 0)
    {
        return FormatVolume(device, 0, static_cast<std::uint32_t>(image.sectors()), unit, label);
    }

    platform::fake::RecordingPlatform fake;
    platform::ScopedPlatform scoped{fake};
    testsupport::TempDir dir;
    testsupport::SparseImage image;
    testsupport::ImageDrive drive;
    UDV_CDevice device;
};
