#pragma once
#include <cstdint>

inline constexpr std::size_t kScanSlots = 32;
inline constexpr std::size_t kScanPathSize = 1024;
inline constexpr std::size_t kScanSerialSize = 128;

// One device found on the USB tree.
struct UsbScanDevice {
    std::uint16_t hidProductId = 0;  // as it presents itself in HID mode (0 when unknown)
    std::uint16_t hidVendorId = 0;
    std::uint16_t storageProductId = 0;  // as a plain storage device
    std::uint16_t storageVendorId = 0;
    char hidPath[kScanPathSize] = {};    // its HID collection (filled by the HID path search)
    char serial[kScanSerialSize] = {};   // low bytes of string descriptor 3
    std::uint8_t identificationType = 0; // 1 or 2
    std::uint8_t alreadyHid = 0;         // found already in HID mode
    std::uint8_t pipe64 = 0;             // its second open pipe has 64-byte packets

    bool SameDevice(const UsbScanDevice& other) const;
};

// The result of one scan.
struct UsbScanList {
    UsbScanDevice devices[kScanSlots];
    std::uint8_t count = 0;

    void Reset() { *this = UsbScanList{}; }
    // Keeps the first of devices that agree in ids, serial, type and pipe flag; the kept
    // devices close up in the order found.
    void RemoveDuplicates();
};
