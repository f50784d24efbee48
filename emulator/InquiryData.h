#pragma once
#include <array>
#include <cstdint>

#include "emulator/DeviceConfig.h"

namespace emulator {

inline constexpr std::size_t kInquiryBytes = 44;

// Standard INQUIRY data of one LUN (disk or CD-ROM, removable) with the controller's
// identification in the vendor bytes 32..43.
std::array<std::uint8_t, kInquiryBytes> inquiryData(const DeviceConfig& config, bool cdrom);

}  // namespace emulator
