/*
 * Keeps one scan's devices in a fixed array and closes it up over duplicates, comparing every
 * field except the HID path and the alreadyHid flag.
 */
#include "sdk/discovery/UsbScanList.h"

#include <cstring>

bool UsbScanDevice::SameDevice(const UsbScanDevice& o) const
{
    return hidProductId == o.hidProductId && hidVendorId == o.hidVendorId &&
           storageProductId == o.storageProductId && storageVendorId == o.storageVendorId &&
           std::strncmp(serial, o.serial, kScanSerialSize) == 0 && identificationType == o.identificationType &&
           pipe64 == o.pipe64;
}

void UsbScanList::RemoveDuplicates()
{
    std::uint8_t kept = 0;
    // Each device is compared only with those already kept. Example: A, B, A, C leaves A, B, C
    // with count 3 and slot 3 cleared.
    for (std::uint8_t i = 0; i < count; ++i) {
        bool seen = false;
        for (std::uint8_t k = 0; k < kept && !seen; ++k)
            seen = devices[k].SameDevice(devices[i]);
        if (seen)
            continue;
        if (kept != i)
            devices[kept] = devices[i];
        ++kept;
    }
    for (std::uint8_t i = kept; i < count; ++i)
        devices[i] = UsbScanDevice{};
    count = kept;
}
