/*
 * Makes a fresh /tmp directory, throwing if that fails, and fills a device store there with count
 * small drives. Each serial is the prefix plus a two-digit index, so prefix SN with i=3 gives
 * SN03.
 */
#include "bench/StandInDrives.h"

#include <stdlib.h>

#include <stdexcept>

#include "emulator/DeviceStore.h"
#include "tests/support/SmallDrive.h"

namespace bench {

std::string MakeStandInDrives(const std::string& prefix, int count)
{
    char pattern[] = "/tmp/bench-standin-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    emulator::DeviceStore store(pattern);
    for (int i = 1; i <= count; ++i)
        store.create(testsupport::SmallDrive(7, prefix + (i < 10 ? "0" : "") + std::to_string(i)), true);
    return pattern;
}

}  // namespace bench
