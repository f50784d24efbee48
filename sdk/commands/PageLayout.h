#pragma once
#include <cstdint>

// Byte offsets of the fields the SDK reads from the controller's information pages.
namespace page {

// Identity page (selector 00 00 00 00).
inline constexpr int kIdVendorId = 8;          // little-endian 16-bit
inline constexpr int kIdProductId = 10;        // little-endian 16-bit
inline constexpr int kIdSerialPresent = 16;    // 0: no serial number
inline constexpr int kIdManufacturerLength = 44;
inline constexpr int kIdManufacturer = 46;
inline constexpr int kIdProductLength = 70;
inline constexpr int kIdProduct = 72;
inline constexpr int kIdSerialLength = 96;
inline constexpr int kIdSerial = 98;
inline constexpr int kIdFirmware = 148;        // three bytes
inline constexpr int kIdDeviceCode = 154;      // big-endian 16-bit
inline constexpr int kIdFailCount = 174;
inline constexpr int kIdHint = 213;
inline constexpr int kHintBytes = 32;
inline constexpr int kIdControllerCode = 382;  // big-endian 16-bit
inline constexpr int kIdLun = 385;
inline constexpr int kIdClusterHint = 396;
inline constexpr int kIdDeviceFlag = 397;

// INFO page (selector "INFO").
inline constexpr int kInfoDeviceType = 172;
inline constexpr int kInfoSizeMarker = 311;    // 0xBC: the sector count below is valid
inline constexpr int kInfoSectorCount = 312;   // little-endian 32-bit
inline constexpr int kInfoPH = 502;            // 'P' 'H', then big-endian 32-bit
inline constexpr int kInfo508 = 508;           // big-endian 32-bit

// RD page (selector "RD" 00 00).
inline constexpr int kRdFormat = 0;
inline constexpr std::uint8_t kRdFormatA5 = 0xA5;
inline constexpr std::uint8_t kRdFormatB5 = 0xB5;
inline constexpr int kRdA5Unit = 4;            // little-endian 16-bit
inline constexpr int kRdFlags = 11;            // bit 3: write protected
inline constexpr int kRdA5Layout = 13;
inline constexpr int kRdA5EntryCount = 35;
inline constexpr std::uint32_t kRdA5MaxEntries = 16;
inline constexpr int kRdA5UnitHighMark = 192;  // 0xAA: high part at 193 is valid
inline constexpr int kRdA5UnitHigh = 193;
inline constexpr int kRdB5Blocks = 276;        // little-endian 32-bit
inline constexpr int kRdB5Unit = 283;          // little-endian 32-bit
inline constexpr int kRdNoPasswordLogout = 302;

}  // namespace page
