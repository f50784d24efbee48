/*
 * Reads USB device, configuration and string descriptors from a hub port through one
 * node-connection ioctl. Each reply's length and header are checked before the descriptor is
 * copied out from past the request header. The configuration is read twice: first its 9-byte head
 * for the total length, then the whole set. StringDescriptor decodes the UTF-16LE payload, and
 * DeclaresStrings reports whether the device or configuration descriptors name any string index.
 */
#include "sdk/discovery/UsbDescriptors.h"

#include <algorithm>

#include "sdk/core/ByteOrder.h"
#include "sdk/discovery/ScanTrace.h"
#include "sdk/discovery/UsbRecords.h"

namespace {

// These go in the high byte of the request value, with the descriptor index OR-ed into the low
// byte.
constexpr std::uint16_t kStringType = 0x0300;
constexpr std::uint16_t kConfigType = 0x0200;
constexpr std::uint16_t kDeviceType = 0x0100;
// Requested string lengths: a 16-byte short probe, or the 255 bytes a descriptor's length byte can
// express.
constexpr std::uint16_t kShortString = 16;
constexpr std::uint16_t kLongString = 255;
constexpr std::uint8_t kDescriptorString = 3;
constexpr std::uint8_t kDescriptorConfiguration = 2;
constexpr std::uint8_t kDescriptorInterface = 4;

// Sends one descriptor request; the bytes returned (header included), or nothing.
std::optional<std::uint32_t> request(const HubPort& at, std::vector<std::uint8_t>& record)
{
    std::uint32_t returned = 0;
    // Any nonzero control result counts as failure. The same buffer carries the request in and the
    // reply out.
    if (at.usb.control(at.hub, platform::usbioctl::kGetDescriptorFromNodeConnection, record, record, returned) != 0)
        return std::nullopt;
    return returned;
}

}  // namespace

std::u16string StringDescriptor::text() const
{
    std::u16string out;
    // Skips the 2-byte length and type header and joins each little-endian byte pair; an odd
    // trailing byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return out;
}

std::string StringDescriptor::lowBytes() const
{
    std::string out;
    // Each UTF-16 unit keeps only its low byte, so characters above 0xFF come out changed.
    for (char16_t c : text())
        out += static_cast<char>(c & 0xFF);
    return out;
}

std::optional<StringDescriptor> GetStringDescriptor(const HubPort& at, std::uint8_t index, std::uint16_t language,
                                                    bool shortRequest)
{
    ScanTrace("GetStringDescriptor : DescriptorIndex = %d\n", index);
    // The reply room is always 255 bytes; a short request only asks for fewer.
    auto record = DescriptorRequest(at.port, static_cast<std::uint16_t>(kStringType | index), language,
                                    shortRequest ? kShortString : kLongString, kLongString);
    auto returned = request(at, record);
    // A reply must hold at least 2 bytes and no more than the buffer.
    if (!returned || *returned < 2 || *returned > record.size())
        return std::nullopt;
    const std::uint8_t* d = record.data() + kDescriptorRequestHeader;
    // The length is signed, so a reply shorter than the header gives a negative length that no
    // length byte can equal.
    const long length = static_cast<long>(*returned) - static_cast<long>(kDescriptorRequestHeader);
    // The descriptor's own length byte must equal the bytes received, be nonzero and be even, as a
    // UTF-16 payload needs; 10 bytes past the header hold 4 characters.
    if (d[1] != kDescriptorString || d[0] != length || d[0] == 0 || d[0] % 2 != 0)
        return std::nullopt;
    StringDescriptor out;
    out.index = index;
    out.language = language;
    out.bytes.assign(d, d + d[0]);
    return out;
}

std::optional<std::vector<std::uint8_t>> GetConfigDescriptor(const HubPort& at, std::uint8_t index)
{
    ScanTrace("GetConfigDescriptor : DescriptorIndex = %d\n", index);
    const auto value = static_cast<std::uint16_t>(kConfigType | index);
    // The first request fetches only the 9-byte configuration header, whose bytes 2..3 hold
    // wTotalLength.
    auto head = DescriptorRequest(at.port, value, 0, 9);
    auto returned = request(at, head);
    if (!returned || *returned != kDescriptorRequestHeader + 9)
        return std::nullopt;
    const std::uint16_t total =
        bytes::le16(&head[kDescriptorRequestHeader + 2]);
    // A total of 8 or less cannot even hold the header, so the second request is skipped.
    if (total <= 8)
        return std::nullopt;

    auto whole = DescriptorRequest(at.port, value, 0, total);
    returned = request(at, whole);
    // The second reply must be exactly the header plus total, and its own wTotalLength must match
    // the one read first.
    if (!returned || *returned != kDescriptorRequestHeader + total)
        return std::nullopt;
    const std::uint8_t* d = whole.data() + kDescriptorRequestHeader;
    if (bytes::le16(d + 2) != total)
        return std::nullopt;
    return std::vector<std::uint8_t>(d, d + total);
}

std::optional<std::array<std::uint8_t, 18>> GetDeviceDescriptor(const HubPort& at)
{
    auto record = DescriptorRequest(at.port, kDeviceType, 0, 18);
    auto returned = request(at, record);
    // The reply must be exactly 18 bytes past the header, and its bLength must be at least 18.
    if (!returned || *returned != kDescriptorRequestHeader + 18 || record[kDescriptorRequestHeader] <= 17)
        return std::nullopt;
    std::array<std::uint8_t, 18> out{};
    std::copy_n(record.begin() + kDescriptorRequestHeader, out.size(), out.begin());
    return out;
}

bool DeclaresStrings(const std::array<std::uint8_t, 18>& device, std::span<const std::uint8_t> configuration)
{
    // iManufacturer, iProduct, iSerialNumber.
    if (device[14] != 0 || device[15] != 0 || device[16] != 0)
        return true;
    // Walks the configuration set one descriptor at a time, each step by that descriptor's own
    // bLength. A zero length or one that runs past the end stops the walk with false.
    std::size_t at = 0;
    while (at + 2 <= configuration.size()) {
        const std::uint8_t length = configuration[at];
        const std::uint8_t type = configuration[at + 1];
        if (length == 0 || at + length > configuration.size())
            return false;
        if (type == kDescriptorConfiguration) {
            if (length != 9)
                return false;
            // Byte 6 of a configuration descriptor is iConfiguration.
            if (configuration[at + 6] != 0)
                return true;
        } else if (type == kDescriptorInterface) {
            // Interface descriptors are accepted at 9 or 11 bytes; any other length ends the walk.
            if (length != 9 && length != 11)
                return false;
            // Byte 8 of an interface descriptor is iInterface.
            if (configuration[at + 8] != 0)
                return true;
        }
        at += length;
    }
    return false;
}
