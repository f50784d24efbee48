#pragma once
// Stand-in drives for the benchmarks that run against the emulated host.
#include <string>

namespace bench {

// A fresh state directory under /tmp with `count` small type-7 drives plugged in
// (testsupport::SmallDrive), serials
// <prefix>01, <prefix>02, ... The caller removes it.
std::string MakeStandInDrives(const std::string& prefix, int count);

}  // namespace bench
