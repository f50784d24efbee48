#pragma once
#include <cstdint>

#include "platform/Handle.h"

// How a command reaches the device.
enum TargetKind : std::uint8_t {
    kTargetNone = 0,
    kTargetDriveLetter = 1,
    kTargetVolumeHandle = 2,
    kTargetHidPath = 3,
    kTargetReserved = 4,
};

// Which target kinds a command may be sent to: bit 0 kind 1, bit 1 kind 2, bit 2 kind 3, bit 3 kind 4.
inline constexpr std::uint32_t kMaskAllKinds = 15;
inline constexpr std::uint32_t kMaskNoHid = 11;
inline constexpr std::uint32_t kMaskNotReserved = 0x457;

inline constexpr std::size_t kHidPathSize = 2048;

// A "null" volume handle: no handle given. Backends never hand out 0.
inline constexpr platform::OsHandle kNullHandle = 0;

struct DeviceTarget {
    std::uint8_t kind = kTargetNone;
    char driveLetter = 0;
    platform::OsHandle volumeHandle = kNullHandle;
    char hidPath[kHidPathSize] = {};
    std::int32_t reservedId = -1;
    std::uint8_t hidReportMode = 0;
};
