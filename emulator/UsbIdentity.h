#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/ControllerState.h"
#include "emulator/DeviceConfig.h"

// The drive's USB identity: its descriptors as the host reads them, each built in one place.
// In storage mode it is a mass-storage device; once switched it shows its HID-mode ids and
// adds a HID interface whose reports carry 64 payload bytes (65 with the report ID).
namespace emulator {

struct UsbIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// The ids the drive shows now: its storage-mode ids, or its HID-mode ids once switched.
UsbIds currentIds(const DeviceConfig& config, const ControllerState& state);

inline constexpr std::size_t kHidReportBytes = 65;  // report ID and 64 payload bytes
inline constexpr std::uint8_t kLanguageEnglishUs[2] = {0x09, 0x04};

// Device descriptor (18 bytes).
std::array<std::uint8_t, 18> deviceDescriptor(const DeviceConfig& config, const ControllerState& state);
// The endpoint descriptors (7 bytes each) of the configuration, in order: the open pipes.
std::vector<std::array<std::uint8_t, 7>> endpointDescriptors(const ControllerState& state);
// The whole configuration descriptor: configuration, the mass-storage interface with its two
// bulk endpoints and, in HID mode, the HID interface with its HID descriptor and two
// interrupt endpoints.
std::vector<std::uint8_t> configurationDescriptor(const ControllerState& state);
// HID report descriptor: one vendor-defined collection with 64-byte input and output reports.
std::vector<std::uint8_t> hidReportDescriptor();

// Identification text of string descriptor 4. Type 1: "U3" with the storage-mode vendor and
// product ids in hexadecimal at characters 21..28. Type 2: "32" with bit 1 of character 4
// set once in HID mode.
std::u16string identificationText(const DeviceConfig& config, const ControllerState& state);
// String descriptor `index`: 0 the language list (English, US), 1 manufacturer, 2 product,
// 3 serial number (none without one), 4 identification, 5 and 6 the drive's short mode
// texts (at most 7 characters: the host reads them with a 16-byte request). None otherwise.
std::optional<std::vector<std::uint8_t>> stringDescriptor(const DeviceConfig& config, const ControllerState& state,
                                                          std::uint8_t index);

}  // namespace emulator
