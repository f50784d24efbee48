/*
 * Builds and reads the packed little-endian records exchanged with the hub driver. Name records
 * take two steps: ActualLengthOf reads the full size from a header-sized reply, and NameOf turns
 * the full record's UTF-16 characters into UTF-8. Each reader checks the record size first and
 * falls back to zero or empty values on short input.
 */
#include "sdk/discovery/UsbRecords.h"

#include <algorithm>

#include "sdk/core/ByteOrder.h"

namespace {

// Field offsets of the connection information record.
constexpr std::size_t kConnDeviceDescriptor = 4;
constexpr std::size_t kConnDeviceIsHub = 24;
constexpr std::size_t kConnOpenPipes = 27;
constexpr std::size_t kConnStatus = 31;
constexpr std::size_t kConnPipes = 35;
constexpr std::size_t kPipeRecordSize = 11;
constexpr std::size_t kPipeMaxPacket = 4;  // wMaxPacketSize within the endpoint descriptor

// Encodes one UTF-16 unit as one to three UTF-8 bytes, and a lone surrogate half becomes '?'.
// Example: 0xE9 takes the two-byte branch and gives 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint16_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        out += '?';
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::vector<std::uint8_t> DescriptorRequest(std::uint32_t port, std::uint16_t wValue, std::uint16_t wIndex,
                                            std::uint16_t wLength, std::size_t replyRoom)
{
    // The zeroed record is the 12-byte header plus the reply room. With wLength 255 and no
    // replyRoom it is 267 bytes.
    std::vector<std::uint8_t> r(kDescriptorRequestHeader + (replyRoom != 0 ? replyRoom : wLength), 0);
    bytes::putLe32(&r[0], port);
    r[4] = kGetDescriptorRequestType;
    r[5] = kGetDescriptorRequest;
    bytes::putLe16(&r[6], wValue);
    bytes::putLe16(&r[8], wIndex);
    bytes::putLe16(&r[10], wLength);
    return r;
}

std::uint8_t NumberOfPortsOf(std::span<const std::uint8_t> nodeInformation)
{
    return nodeInformation.size() > 6 ? nodeInformation[6] : 0;
}

std::vector<std::uint8_t> ConnectionInformationRequest(std::uint32_t port)
{
    std::vector<std::uint8_t> r(kConnectionInformationSize, 0);
    bytes::putLe32(&r[0], port);
    return r;
}

std::uint16_t ConnectionInformation::vendorId() const { return bytes::le16(&deviceDescriptor[8]); }
std::uint16_t ConnectionInformation::productId() const { return bytes::le16(&deviceDescriptor[10]); }

ConnectionInformation ParseConnectionInformation(std::span<const std::uint8_t> record)
{
    ConnectionInformation info;
    // A record shorter than the pipe area yields all-zero fields, so its status never equals
    // kDeviceConnected.
    if (record.size() < kConnPipes)
        return info;
    std::copy_n(record.begin() + kConnDeviceDescriptor, info.deviceDescriptor.size(), info.deviceDescriptor.begin());
    info.deviceIsHub = record[kConnDeviceIsHub] != 0;
    info.openPipes = bytes::le32(&record[kConnOpenPipes]);
    info.status = bytes::le32(&record[kConnStatus]);
    // This is wMaxPacketSize of the second pipe at offset 35 + 11 + 4 = 50. It is read only when
    // two or more pipes are open and bytes 50 and 51 arrived.
    const std::size_t second = kConnPipes + kPipeRecordSize + kPipeMaxPacket;
    if (info.openPipes >= 2 && record.size() >= second + 2)
        info.secondPipeMaxPacket = bytes::le16(&record[second]);
    return info;
}

std::uint32_t ActualLengthOf(std::span<const std::uint8_t> record, std::size_t headerSize)
{
    // The connection-name record starts with the four-byte connection index, so its length sits at
    // offset 4.
    const std::size_t at = headerSize == kConnectionNameHeader ? 4 : 0;
    return record.size() >= at + 4 ? bytes::le32(&record[at]) : 0;
}

std::string NameOf(std::span<const std::uint8_t> record, std::size_t headerSize, std::size_t maxBytes)
{
    std::string out;
    // Characters start two bytes before the header's end: at 4 for a 6-byte header and at 8 for a
    // 10-byte one.
    const std::size_t first = headerSize - 2;
    for (std::size_t i = first; i + 1 < record.size(); i += 2) {
        const std::uint16_t c = bytes::le16(&record[i]);
        if (c == 0)
            break;
        // The trial copy drops a character whole when the text plus a terminator would pass
        // maxBytes, so a multi-byte sequence is never cut.
        std::string next = out;
        appendUtf8(next, c);
        if (next.size() + 1 > maxBytes)
            break;
        out = std::move(next);
    }
    return out;
}
