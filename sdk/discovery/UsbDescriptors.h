#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/UsbHubs.h"

// A port of an open hub: where descriptor requests go.
struct HubPort {
    platform::UsbHubs& usb;
    platform::OsHandle hub;
    std::uint32_t port;
};

struct StringDescriptor {
    std::uint8_t index = 0;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> bytes;  // bLength, bDescriptorType 3, UTF-16LE characters

    std::u16string text() const;
    // The low byte of each character.
    std::string lowBytes() const;
};

// String descriptor `index` in `language`; a short request asks for 16 bytes, else 255.
// Accepted only with type 3 and an even, non-zero bLength equal to the bytes that came.
std::optional<StringDescriptor> GetStringDescriptor(const HubPort& at, std::uint8_t index, std::uint16_t language,
                                                    bool shortRequest);
// The whole configuration descriptor `index` (its first 9 bytes give the total length).
std::optional<std::vector<std::uint8_t>> GetConfigDescriptor(const HubPort& at, std::uint8_t index);
std::optional<std::array<std::uint8_t, 18>> GetDeviceDescriptor(const HubPort& at);

// Whether the device has string descriptors to read: a manufacturer, product or serial
// string in its device descriptor, or a configuration or interface string in its
// configuration descriptor.
bool DeclaresStrings(const std::array<std::uint8_t, 18>& device, std::span<const std::uint8_t> configuration);
