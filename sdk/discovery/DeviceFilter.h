#pragma once
#include <cstdint>

// The process-wide filter of the USB scan: up to 256 (vendor id, product id) pairs.
inline constexpr std::uint32_t kMaxFilterPairs = 256;

// Stores the low 16 bits of each of the n pairs. 1 when n exceeds 256 (or the lists are
// missing), else 0.
int SetFilter(const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n);

// A device is accepted when its ids are not both 0 and the filter is empty or has a pair with
// its vendor id and either its product id or the pair's low 12 product-id bits under 0xE.
bool FilterAccepts(std::uint16_t vendorId, std::uint16_t productId);
