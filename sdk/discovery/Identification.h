#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What string descriptor 4 of a device says about it.
struct Identification {
    std::uint8_t type = 0;          // 1 or 2: also the report mode of its HID exchange
    bool hidBit = false;            // type 2: the device is already in HID mode
    std::uint16_t storageVendorId = 0;  // type 1: its ids as a plain storage device
    std::uint16_t storageProductId = 0;
};

// "U3" or "PD" at the start: type 1, with the storage-mode vendor and product id as
// hexadecimal at characters 21..24 and 25..28. "32": type 2, bit 1 of character 4 telling
// whether it is in HID mode. Anything else is not one of ours.
std::optional<Identification> Identify(const std::u16string& string4);
