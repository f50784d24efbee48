#include "sdk/format/VolumeSerial.h"

#include <cstdlib>

#include "platform/Platform.h"

namespace fat {

VolumeSerial DrawVolumeSerial()
{
    std::srand(static_cast<unsigned>(platform::current().clock().wallSeconds()));
    VolumeSerial serial{};
    for (auto& value : serial)
        value = static_cast<std::uint8_t>(static_cast<std::uint64_t>(std::rand()) * 255 / RAND_MAX);
    return serial;
}

}  // namespace fat
