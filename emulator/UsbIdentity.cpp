/*
 * Builds the USB descriptors the emulated drive reports, in two shapes chosen by hidMode. Storage
 * mode has one mass-storage interface with a bulk endpoint pair. HID mode keeps that, reports the
 * HID-mode product id and adds a vendor-defined HID interface with an interrupt endpoint pair.
 * Strings come from the configuration's texts widened to UTF-16LE, plus an identification text
 * whose form depends on hidType.
 */
#include "emulator/UsbIdentity.h"

#include <cstdio>

#include "emulator/Bytes.h"

namespace emulator {
namespace {

constexpr std::uint8_t kDeviceType = 1, kConfigurationType = 2, kStringType = 3, kInterfaceType = 4,
                       kEndpointType = 5, kHidType = 0x21, kReportType = 0x22;
constexpr std::uint8_t kBulk = 2, kInterrupt = 3;
constexpr std::uint16_t kPacket = 64;
constexpr std::size_t kIdsAt = 21;  // identification characters 21..28: storage-mode ids in hex
constexpr char16_t kHidModeBit = 0x02;
// Configuration, two interfaces, a HID descriptor and four endpoints: 9 + 2 x 9 + 9 + 4 x 7.
constexpr std::size_t kConfigurationRoom = 64;

std::array<std::uint8_t, 7> endpoint(std::uint8_t address, std::uint8_t attributes, std::uint8_t interval)
{
    // wMaxPacketSize at offset 4 is left zero here and set to 64 by the next line.
    std::array<std::uint8_t, 7> e{7, kEndpointType, address, attributes, 0, 0, interval};
    bytes::putLe16(&e[4], kPacket);
    return e;
}

std::vector<std::uint8_t> stringOf(const std::u16string& text)
{
    // bLength counts the two header bytes plus two per character in one byte, so only texts of up
    // to 126 characters fit.
    std::vector<std::uint8_t> d{static_cast<std::uint8_t>(2 + 2 * text.size()), kStringType};
    for (char16_t c : text) {
        // UTF-16 little-endian: low byte first.
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return d;
}

// Each char becomes one UTF-16 unit unchanged, which keeps its meaning only for ASCII text.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

UsbIds currentIds(const DeviceConfig& config, const ControllerState& state)
{
    return UsbIds{config.vendorId, state.hidMode ? hidModeProductId(config) : config.productId};
}

std::array<std::uint8_t, 18> deviceDescriptor(const DeviceConfig& config, const ControllerState& state)
{
    const UsbIds ids = currentIds(config, state);
    // Fields left unset, including class, subclass and protocol at 4 to 6, stay zero, so each
    // interface gives its own class.
    std::array<std::uint8_t, 18> d{18, kDeviceType};
    bytes::putLe16(&d[2], 0x0200);  // USB 2.0
    d[7] = 64;                      // control endpoint packet size
    bytes::putLe16(&d[8], ids.vendorId);
    bytes::putLe16(&d[10], ids.productId);
    bytes::putLe16(&d[12], 0x0100);  // device release
    d[14] = 1;                       // manufacturer string
    d[15] = 2;                       // product string
    // String index 3 is advertised only when stringDescriptor would answer it.
    d[16] = config.serialPresent ? 3 : 0;
    d[17] = 1;  // one configuration
    return d;
}

std::vector<std::array<std::uint8_t, 7>> endpointDescriptors(const ControllerState& state)
{
    std::vector<std::array<std::uint8_t, 7>> e{endpoint(0x81, kBulk, 0), endpoint(0x02, kBulk, 0)};
    if (state.hidMode) {
        // Interrupt endpoints 0x83 (IN) and 0x04 (OUT), polled at interval 1.
        e.push_back(endpoint(0x83, kInterrupt, 1));
        e.push_back(endpoint(0x04, kInterrupt, 1));
    }
    return e;
}

std::vector<std::uint8_t> hidReportDescriptor()
{
    return {
        0x06, 0x00, 0xFF,  // usage page: vendor defined
        0x09, 0x01,        // usage 1
        0xA1, 0x01,        // collection: application
        0x15, 0x00,        //   logical minimum 0
        0x26, 0xFF, 0x00,  //   logical maximum 255
        0x75, 0x08,        //   report size 8 bits
        0x95, 0x40,        //   report count 64
        0x09, 0x01,        //   usage 1
        0x81, 0x02,        //   input (data, variable, absolute)
        0x95, 0x40,        //   report count 64
        0x09, 0x01,        //   usage 1
        0x91, 0x02,        //   output (data, variable, absolute)
        0xC0,              // end collection
    };
}

std::vector<std::uint8_t> configurationDescriptor(const ControllerState& state)
{
    const auto endpoints = endpointDescriptors(state);
    // Appended byte by byte into room made at once: GCC 12 takes the reallocation of a
    // ranged insert for an overflow (a false -Warray-bounds in optimised builds).
    std::vector<std::uint8_t> d;
    d.reserve(kConfigurationRoom);
    const auto append = [&d](auto&& bytes) {
        for (std::uint8_t b : bytes)
            d.push_back(b);
    };
    // wTotalLength at 2 stays zero until the end; then interface count 1 or 2, configuration value
    // 1, attributes 0x80, and 50, i.e. 100 mA in 2 mA units.
    append(std::initializer_list<std::uint8_t>{9, kConfigurationType, 0, 0,
                                               static_cast<std::uint8_t>(state.hidMode ? 2 : 1), 1, 0, 0x80, 50});
    // Interface 0: mass storage, SCSI transparent command set, bulk-only transport.
    append(std::initializer_list<std::uint8_t>{9, kInterfaceType, 0, 0, 2, 0x08, 0x06, 0x50, 0});
    append(endpoints[0]);
    append(endpoints[1]);
    if (state.hidMode) {
        const auto reportLength = static_cast<std::uint16_t>(hidReportDescriptor().size());
        // Interface 1: class 3 (HID), no subclass or protocol, two endpoints.
        append(std::initializer_list<std::uint8_t>{9, kInterfaceType, 1, 0, 2, 0x03, 0, 0, 0});
        // HID 1.11 stored little-endian, no country code, and one report descriptor whose 16-bit
        // length follows.
        append(std::initializer_list<std::uint8_t>{9, kHidType, 0x11, 0x01, 0, 1, kReportType,
                                                   static_cast<std::uint8_t>(reportLength),
                                                   static_cast<std::uint8_t>(reportLength >> 8)});
        append(endpoints[2]);
        append(endpoints[3]);
    }
    // HID mode sums to 9 + 9 + 7 + 7 + 9 + 9 + 7 + 7 = 64, filling kConfigurationRoom exactly;
    // storage mode gives 32.
    bytes::putLe16(&d[2], static_cast<std::uint32_t>(d.size()));
    return d;
}

std::u16string identificationText(const DeviceConfig& config, const ControllerState& state)
{
    // With hidType 2, HID mode shows inside the text: bit 1 turns the fifth character '0' (0x30)
    // into '2' (0x32).
    if (config.hidType == 2) {
        std::u16string text = u"32CV0 Corvane Lock";
        if (state.hidMode)
            text[4] |= kHidModeBit;
        return text;
    }
    std::u16string text = u"U3 Corvane Lock";
    // Pads to 21 characters so the ids start at kIdsAt; vendor 0x1234 with product 0xABCD appends
    // "1234ABCD" and then " 1".
    text.resize(kIdsAt, u' ');
    char ids[9];
    std::snprintf(ids, sizeof ids, "%04X%04X", config.vendorId, config.productId);
    return text + widen(ids) + u" 1";
}

std::optional<std::vector<std::uint8_t>> stringDescriptor(const DeviceConfig& config, const ControllerState& state,
                                                          std::uint8_t index)
{
    switch (index) {
    // Index 0 lists the one supported language id.
    case 0: return std::vector<std::uint8_t>{4, kStringType, kLanguageEnglishUs[0], kLanguageEnglishUs[1]};
    case 1: return stringOf(widen(config.manufacturer));
    case 2: return stringOf(widen(config.product));
    case 3:
        if (!config.serialPresent)
            return std::nullopt;
        return stringOf(widen(config.serial));
    case 4: return stringOf(identificationText(config, state));
    // Strings 5 and 6 are the ones whose read sequence answerDescriptor counts towards the switch.
    case 5: return stringOf(u"Switch");
    case 6: return stringOf(u"Reset");
    default: return std::nullopt;
    }
}

}  // namespace emulator
