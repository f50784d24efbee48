#pragma once
#include <cstdint>
#include <span>
#include <string>

// The reports of the HID exchange, built and read in one place each. Byte 0 of every report
// is the report ID (always 0); its payload is bytes 1..size-1. Report sizes count the ID byte.

inline constexpr std::size_t kHidCommandReportSize = 65;  // the layout below fills at most 29 bytes
inline constexpr std::size_t kHidCommandReportMinSize = 29;
inline constexpr std::size_t kHidStatusByte = 7;          // of the status report; 0 = success
inline constexpr std::uint32_t kHidErrorResetStringIndex = 6;
inline constexpr std::size_t kHidErrorResetStringSize = 14;

// Report modes: which command report layout the device expects.
inline constexpr std::uint8_t kHidModeTorm = 1;
inline constexpr std::uint8_t kHidModePmap = 2;

// Data reports needed for `length` bytes with reports of `reportSize` bytes (ID included).
std::uint32_t HidReportCount(std::uint32_t length, std::uint32_t reportSize);

// Fills `report` (zeroed first; at least kHidCommandReportMinSize bytes) with the command
// report of the 12-byte block. Without a data phase pass length 0 and reportCount 0.
// false for a report mode other than 1 or 2 or a report too short for the layout.
bool BuildHidCommandReport(std::uint8_t mode, const std::uint8_t* block, std::uint32_t length,
                           std::uint32_t reportCount, bool fromDevice, std::span<std::uint8_t> report);

// Fills `report` with the data report that carries source bytes from `offset` on: ID 0,
// then as many bytes as fit, zero-padded. Returns the payload bytes taken.
std::uint32_t BuildHidDataReport(std::span<const std::uint8_t> source, std::uint32_t offset,
                                 std::span<std::uint8_t> report);

// Copies the payload of a data report from the device into `target` from `offset` on, only
// the bytes still missing. Returns the bytes copied.
std::uint32_t TakeHidDataReport(std::span<const std::uint8_t> report, std::span<std::uint8_t> target,
                                std::uint32_t offset);

// The device status of a status report (its byte 7).
std::uint8_t HidStatusOf(std::span<const std::uint8_t> report);

// Name of a device's exchange mutex: the text after the path's last backslash, or the whole
// path when it has none.
std::string HidMutexName(const std::string& path);
