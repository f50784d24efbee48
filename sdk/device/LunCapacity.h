#pragma once
#include <cstdint>

#include "sdk/device/UDV_CDevice.h"

// Size of a LUN in 512-byte sectors from READ CAPACITY: (block length / 512) x block count,
// the block count being the last block address + 1 (0 stays 0) and the block length the low
// 16 bits of the reply, which must be a multiple of 512. 0, or 21 when it cannot be read.
int ReadLunCapacity(UDV_CDevice& device, std::uint8_t unit, std::uint32_t& sectors);
