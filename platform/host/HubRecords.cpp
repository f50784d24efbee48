/*
 * Builds the fixed-layout reply records of the hub interface into the caller's span, and reads the
 * header that descriptor requests arrive with. Every multi-byte field goes through the
 * little-endian helpers, so the layout does not depend on the host's byte order. nodeInformation
 * and connectionInformation zero the whole output first, so a field they leave alone reads as 0.
 */
#include "platform/host/HubRecords.h"

#include <algorithm>

#include "platform/OsError.h"

namespace platform {
namespace {

// Writes only the low 16 bits of v: putLe16(p, 0x12345) stores 0x45, then 0x23.
void putLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void putLe32(std::uint8_t* p, std::uint32_t v)
{
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}
std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

constexpr std::size_t kNodeInformationBytes = 76;
constexpr std::size_t kConnectionHeaderBytes = 35;
// A pipe record is the 7-byte endpoint descriptor followed by a 4-byte schedule offset.
constexpr std::size_t kPipeRecordBytes = 11;
constexpr std::uint8_t kHubDescriptorType = 0x29;

}  // namespace

int nameRecord(const std::string& name, std::optional<std::uint32_t> connectionIndex, std::span<std::uint8_t> out,
               std::uint32_t& bytes)
{
    // The check asks for room for the optional 4-byte index, the 4-byte length and one UTF-16
    // unit.
    const std::size_t prefix = connectionIndex ? 4 : 0;
    if (out.size() < prefix + 4 + 2)  // the length and the first character
        return oserr::kInsufficientBuffer;
    // The whole record is built first. For "ab" with no index it is 4 + 2 × 3 = 10 bytes and the
    // length field holds 10. A 6-byte output receives only the length and 'a', with bytes set to
    // 6.
    std::vector<std::uint8_t> whole(prefix + 4 + 2 * (name.size() + 1), 0);
    if (connectionIndex)
        putLe32(&whole[0], *connectionIndex);
    putLe32(&whole[prefix], static_cast<std::uint32_t>(whole.size()));
    for (std::size_t i = 0; i < name.size(); ++i)
        putLe16(&whole[prefix + 4 + 2 * i], static_cast<std::uint8_t>(name[i]));
    const std::size_t n = std::min(out.size(), whole.size());
    std::copy_n(whole.begin(), n, out.begin());
    bytes = static_cast<std::uint32_t>(n);
    return 0;
}

int nodeInformation(std::uint8_t ports, std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    if (out.size() < kNodeInformationBytes)
        return oserr::kInsufficientBuffer;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    // out[0..3]: node type 0, a hub. Then the hub descriptor.
    out[4] = 9;
    out[5] = kHubDescriptorType;
    out[6] = ports;
    putLe16(&out[7], 0x0009);  // per-port power switching and over-current protection
    out[9] = 50;               // power-on to power-good, 2 ms units
    bytes = kNodeInformationBytes;
    return 0;
}

int connectionInformation(std::uint32_t port, const PortConnection& c, std::span<std::uint8_t> out,
                          std::uint32_t& bytes)
{
    if (out.size() < kConnectionHeaderBytes)
        return oserr::kInsufficientBuffer;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    putLe32(&out[0], port);
    bytes = kConnectionHeaderBytes;
    if (c.status == 0)
        return 0;
    // The descriptor fills bytes 4..21, configuration is at 22, low speed stays 0 at 23, the hub
    // flag is at 24, the address at 25..26, the pipe count at 27..30 and the status at 31..34.
    std::copy(c.deviceDescriptor.begin(), c.deviceDescriptor.end(), out.begin() + 4);
    out[22] = c.deviceIsHub ? 0 : 1;  // current configuration value
    out[24] = c.deviceIsHub ? 1 : 0;
    putLe16(&out[25], c.address);
    putLe32(&out[27], static_cast<std::uint32_t>(c.pipes.size()));
    putLe32(&out[31], c.status);
    // Only whole pipe records are written. With a 60-byte output and 3 pipes, records go at 35 and
    // 46; the one at 57 would end at 68 > 60, so the loop stops and reports 57 bytes.
    for (std::size_t i = 0; i < c.pipes.size(); ++i) {
        const std::size_t at = kConnectionHeaderBytes + i * kPipeRecordBytes;
        if (at + kPipeRecordBytes > out.size())
            break;
        std::copy(c.pipes[i].begin(), c.pipes[i].end(), out.begin() + static_cast<std::ptrdiff_t>(at));
        // the schedule offset (4 bytes) stays 0
        bytes = static_cast<std::uint32_t>(at + kPipeRecordBytes);
    }
    return 0;
}

bool readDescriptorRequest(std::span<const std::uint8_t> input, DescriptorRequestHeader& out)
{
    if (input.size() < kRequestHeaderBytes)
        return false;
    out.port = le32(&input[0]);
    out.bmRequest = input[4];
    out.bRequest = input[5];
    out.wValue = static_cast<std::uint16_t>(le16(&input[6]));
    out.wIndex = static_cast<std::uint16_t>(le16(&input[8]));
    out.wLength = static_cast<std::uint16_t>(le16(&input[10]));
    return true;
}

int descriptorReply(std::span<const std::uint8_t> input, std::span<const std::uint8_t> descriptor,
                    std::uint16_t wLength, std::span<std::uint8_t> out, std::uint32_t& bytes)
{
    if (out.size() < kRequestHeaderBytes || input.size() < kRequestHeaderBytes)
        return oserr::kInvalidParameter;
    // The input and the output may be the same bytes: copy the header first.
    std::uint8_t header[kRequestHeaderBytes];
    std::copy_n(input.begin(), kRequestHeaderBytes, header);
    std::copy_n(header, kRequestHeaderBytes, out.begin());
    // With an 18-byte descriptor, wLength 64 and a 30-byte output, the smallest limit is 18, so 18
    // bytes are copied and bytes is 30.
    const std::size_t n = std::min({descriptor.size(), std::size_t{wLength}, out.size() - kRequestHeaderBytes});
    std::copy_n(descriptor.begin(), n, out.begin() + kRequestHeaderBytes);
    bytes = static_cast<std::uint32_t>(kRequestHeaderBytes + n);
    return 0;
}

}  // namespace platform
