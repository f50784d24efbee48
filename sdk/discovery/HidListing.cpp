#include "sdk/discovery/HidListing.h"

#include "sdk/DriveIdentification.h"

// The USB scan that HID mode needs is not part of this build yet: HID mode lists no devices
// and never reports them ready.
std::uint32_t ListDevicesHid(TokenRecord*, UDV_CDevice&, const std::uint32_t*, const std::uint32_t*, std::uint32_t)
{
    return 0;
}

bool isFinished_HIDmode(TokenRecord*, UDV_CDevice& device, std::uint32_t& count)
{
    count = 0;
    (void)device;
    return false;
}

std::uint32_t ListDevices(TokenRecord* records, UDV_CDevice& device, const std::uint32_t* vendorIds,
                          const std::uint32_t* productIds, std::uint32_t n)
{
    if (device.administrator)
        return ListDisks(records, vendorIds, productIds, n);
    return ListDevicesHid(records, device, vendorIds, productIds, n);
}
