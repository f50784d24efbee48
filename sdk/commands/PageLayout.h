#pragma once
#include <array>
#include <cstdint>

// Byte offsets (and marks) of the fields the SDK reads from the controller's information
// pages and from the standard replies it asks for. Every read of such a field goes through
// a name here.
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
inline constexpr int kIdFirmware = 148;        // three bytes, shown "%02X.%02X.%02X"
inline constexpr int kIdDeviceCode = 154;      // big-endian 16-bit
// Fields the device information hands out as they are, unread.
inline constexpr int kIdOpaqueBlock = 156;     // 16 bytes
inline constexpr int kIdOpaqueBlockBytes = 16;
inline constexpr int kIdOpaqueValue1 = 176;    // little-endian 32-bit
inline constexpr int kIdOpaqueValue2 = 180;    // little-endian 32-bit
inline constexpr int kIdOpaqueValue3 = 184;    // little-endian 32-bit
inline constexpr int kIdFailCount = 174;
inline constexpr int kIdHint = 213;
inline constexpr int kHintBytes = 32;
inline constexpr int kIdControllerCode = 382;  // big-endian 16-bit
inline constexpr int kIdLun = 385;
inline constexpr int kIdClusterHint = 396;
inline constexpr int kIdDeviceFlag = 397;
inline constexpr std::uint8_t kDeviceFlagSet = 0x0B;

// INFO page (selector "INFO").
inline constexpr int kInfoDeviceType = 172;
inline constexpr int kInfoProductId = 204;      // little-endian 16-bit, product id layouts 00 and FF
inline constexpr int kInfoProductIdAlt = 206;   // little-endian 16-bit, product id layout 88
inline constexpr int kInfoProductIdLayout = 300;
inline constexpr std::uint8_t kProductIdLayoutAlt = 0x88;
inline constexpr int kInfoSizeMarker = 311;
inline constexpr std::uint8_t kSizeMarkerValid = 0xBC;  // the sector count below is valid
inline constexpr int kInfoSectorCount = 312;   // little-endian 32-bit
inline constexpr int kInfoReservedMark = 502;  // 'P' 'H': the reserved sector count follows
inline constexpr int kInfoReservedSectors = 504;  // big-endian 32-bit
inline constexpr int kInfoPublicSectors = 508;    // big-endian 32-bit

// RD page (selector "RD" 00 00).
inline constexpr int kRdFormat = 0;
inline constexpr std::uint8_t kRdFormatA5 = 0xA5;
inline constexpr std::uint8_t kRdFormatB5 = 0xB5;
inline constexpr int kRdFlags = 11;
inline constexpr std::uint8_t kRdWriteProtected = 0x08;
// Format A5.
inline constexpr int kRdA5Unit = 4;            // little-endian 16-bit
inline constexpr int kRdA5Layout = 13;
inline constexpr std::uint8_t kRdA5LayoutTableA = 0xAD;  // the two layouts with an entry table
inline constexpr std::uint8_t kRdA5LayoutTableB = 0xDD;
inline constexpr int kRdA5Mark = 16;           // 'S' 'W' 2
inline constexpr std::array<std::uint8_t, 3> kRdA5MarkBytes = {'S', 'W', 2};
inline constexpr int kRdA5EntryBlocks = 21;    // little-endian 16-bit: blocks per entry, layouts without a table
inline constexpr int kRdA5EntryCount = 35;
inline constexpr std::uint32_t kRdA5MaxEntries = 16;
// Where the entries of the table are (little-endian 16-bit each).
inline constexpr std::array<int, kRdA5MaxEntries> kRdA5Entries = {25, 29, 44, 48, 52, 78, 82, 86,
                                                                    90, 94, 98, 102, 106, 110, 114, 118};
inline constexpr int kRdA5UnitHighMark = 192;
inline constexpr std::uint8_t kUnitHighValid = 0xAA;  // the high part at 193 is valid
inline constexpr int kRdA5UnitHigh = 193;
// Format B5.
inline constexpr int kRdB5Blocks = 276;        // little-endian 32-bit
inline constexpr int kRdB5Unit = 283;          // little-endian 32-bit
inline constexpr int kRdNoPasswordLogout = 302;

// INQUIRY data (44 bytes asked for).
inline constexpr int kInquiryProduct = 16;     // product identification; a filter compares up to 28 bytes
inline constexpr int kInquiryProductBytes = 28;
inline constexpr int kInquiryFamilyMark = 32;  // "PMAP" on one controller family
inline constexpr int kInquirySignature = 36;   // the controller's signature, 8 bytes

// Fixed-format sense data.
inline constexpr int kSenseKey = 2;

// MODE SENSE(10) parameter header.
inline constexpr int kModeDeviceParameter = 3;
inline constexpr std::uint8_t kModeWriteProtected = 0x80;

}  // namespace page
