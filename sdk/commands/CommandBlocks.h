#pragma once
#include <array>
#include <cstdint>
#include <span>

// The 12-byte vendor command blocks and the data blocks that travel with them, each built
// in exactly one place. Bytes not set are zero.
using CommandBlock = std::array<std::uint8_t, 12>;

inline constexpr std::uint32_t kSectorSize = 512;
inline constexpr std::uint32_t kPageSize = 528;     // information page over pass-through
inline constexpr std::uint32_t kHidPageSize = 512;  // the same page over HID
inline constexpr std::uint32_t kPasswordBlockSize = 512;
inline constexpr std::uint32_t kMaxPasswordBytes = 16;
inline constexpr std::uint32_t kMaxHintBytes = 480;

namespace blocks {

// Operation codes.
inline constexpr std::uint8_t kOpTestUnitReady = 0x00;
inline constexpr std::uint8_t kOpRequestSense = 0x03;
inline constexpr std::uint8_t kOpVendor06 = 0x06;
inline constexpr std::uint8_t kOpSecurity0D = 0x0D;
inline constexpr std::uint8_t kOpPassword0E = 0x0E;
inline constexpr std::uint8_t kOpInquiry = 0x12;
inline constexpr std::uint8_t kOpReadCapacity = 0x25;
inline constexpr std::uint8_t kOpWrite10 = 0x2A;
inline constexpr std::uint8_t kOpModeSense10 = 0x5A;
inline constexpr std::uint8_t kOpVendorFF = 0xFF;

CommandBlock testUnitReady();
CommandBlock requestSense(std::uint8_t v);
CommandBlock inquiry();
CommandBlock readCapacity(std::uint8_t unit);
// WRITE(10): big-endian address, low 16 bits of count big-endian; over HID byte 10 = 0x53, byte 11 = v.
CommandBlock writeSectors(std::uint32_t address, std::uint32_t count, bool hidTarget, std::uint8_t v);
// One sector written directly: FF 05 01 v, little-endian address in bytes 4..7.
CommandBlock writeSectorDirect(std::uint32_t address, std::uint8_t v);
CommandBlock readModeHeader(std::uint8_t v);
// selector: four bytes, or nullptr for four zero bytes.
CommandBlock readInfoPage(const std::uint8_t* selector);
CommandBlock readExtraSectors();
CommandBlock writeFailCount();
CommandBlock switchFfapMode();
CommandBlock selectUnit(std::uint8_t unit);
// 06 86: a little-endian in 2..5, b in 6..7, c in 8..9, v at 10.
CommandBlock clearSectors(std::uint32_t a, std::uint16_t b, std::uint8_t v, std::uint16_t c);
CommandBlock readSecurityStatus();
CommandBlock prepareSecurityChange(bool confirm, std::uint8_t v);
CommandBlock setPartitionBoundary(std::uint32_t publicSectors, bool confirm, std::uint8_t v);
CommandBlock submitPassword(bool unmarked);
CommandBlock writePasswordAndHint(bool unmarked);

// Data blocks (512 bytes each; the span must hold at least that many).
void failCountData(std::uint8_t count, std::span<std::uint8_t> out);
void passwordData(const char* text, std::uint32_t length, std::span<std::uint8_t> out);
void passwordAndHintData(const char* oldPassword, std::uint32_t oldLength, const char* newPassword,
                         std::uint32_t newLength, const char* hint, std::uint32_t hintLength,
                         std::span<std::uint8_t> out);

// Well-known information page selectors.
inline constexpr std::uint8_t kSelectorIdentity[4] = {0, 0, 0, 0};
inline constexpr std::uint8_t kSelectorInfo[4] = {'I', 'N', 'F', 'O'};
inline constexpr std::uint8_t kSelectorRd[4] = {'R', 'D', 0, 0};

}  // namespace blocks
