/*
 * Keeps one static list of (vendor, product) id pairs that the USB scan checks each device
 * against. SetFilter replaces the list, cutting each id to 16 bits, and FilterAccepts matches a
 * device against it. An empty list accepts every device whose ids are not both zero.
 */
#include "sdk/discovery/DeviceFilter.h"

namespace {

struct Filter {
    std::uint16_t vendorIds[kMaxFilterPairs] = {};
    std::uint16_t productIds[kMaxFilterPairs] = {};
    std::uint32_t count = 0;
};

Filter& filter()
{
    static Filter f;
    return f;
}

}  // namespace

int SetFilter(const std::uint32_t* vendorIds, const std::uint32_t* productIds, std::uint32_t n)
{
    // A rejected call returns before writing anything, so the earlier filter stays in place.
    if (n > kMaxFilterPairs || (n > 0 && (vendorIds == nullptr || productIds == nullptr)))
        return 1;
    Filter& f = filter();
    for (std::uint32_t i = 0; i < n; ++i) {
        f.vendorIds[i] = static_cast<std::uint16_t>(vendorIds[i]);
        f.productIds[i] = static_cast<std::uint16_t>(productIds[i]);
    }
    f.count = n;
    return 0;
}

bool FilterAccepts(std::uint16_t vendorId, std::uint16_t productId)
{
    // A device reporting 0 for both ids is rejected, even by an empty filter.
    if (vendorId == 0 && productId == 0)
        return false;
    const Filter& f = filter();
    if (f.count == 0)
        return true;
    for (std::uint32_t i = 0; i < f.count; ++i) {
        if (f.vendorIds[i] != vendorId)
            continue;
        // A pair with product 0x1234 also accepts product 0xE234.
        const auto hidModeId = static_cast<std::uint16_t>((f.productIds[i] & 0x0FFF) | 0xE000);
        if (f.productIds[i] == productId || hidModeId == productId)
            return true;
    }
    return false;
}
