#pragma once
#include <cstdint>
#include <string>

#include "emulator/DeviceConfig.h"

namespace testsupport {

// A small stand-in drive of the given type: 64 MiB, unit 2048 sectors, one unit for the
// controller, a public area of 16 units, the cheapest password hash.
inline emulator::DeviceConfig SmallDrive(std::uint8_t type = 7, const std::string& serial = "SN0001")
{
    emulator::DeviceConfig c;
    c.serial = serial;
    c.type = type;
    c.unitSectors = 2048;
    c.extraSectors = 2048;
    c.totalSectors = 64 * 2048;
    c.publicSectors = 16 * 2048;
    c.hashCost = emulator::PasswordHashCost::minimum();
    return c;
}

}  // namespace testsupport
