#include "sdk/format/VolumeSerial.h"

#include <cstdlib>

#include "platform/Platform.h"

namespace fat {

VolumeSerial DrawVolumeSerial()
{
    // Seeded to the microsecond: the two partitions of a resize are formatted within one
    // second and must not share a serial.
    const auto now = static_cast<std::uint64_t>(platform::current().clock().wallMicroseconds());
    std::srand(static_cast<unsigned>(now ^ (now >> 32)));
    VolumeSerial serial{};
    for (auto& value : serial)
        value = static_cast<std::uint8_t>(static_cast<std::uint64_t>(std::rand()) * 255 / RAND_MAX);
    return serial;
}

}  // namespace fat
