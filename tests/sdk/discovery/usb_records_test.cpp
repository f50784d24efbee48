/*
 * Checks the byte-level pieces of USB discovery: builders of descriptor and connection-information
 * request buffers, parsers that read hub replies at fixed offsets, the walk that decides whether
 * descriptors declare any strings, the classification of string descriptor 4, and the
 * vendor/product filter. Everything except the filter is a pure function of its buffer. The filter
 * is process-wide state, so its test ends by clearing it again.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sdk/discovery/DeviceFilter.h"
#include "sdk/discovery/Identification.h"
#include "sdk/discovery/UsbDescriptors.h"
#include "sdk/discovery/UsbRecords.h"

namespace {

TEST(UsbRecords, DescriptorRequestHeader)
{
    // The header is connection index 3 in a 32-bit field, then the standard setup packet: request
    // type 0x80, request 6 (GET_DESCRIPTOR), value 0x0304 and index 0x0409, both little-endian,
    // and length 16. The 255 data bytes follow.
    const auto r = DescriptorRequest(3, 0x0304, 0x0409, 16, 255);
    ASSERT_EQ(r.size(), 12u + 255);
    EXPECT_EQ(std::vector<std::uint8_t>(r.begin(), r.begin() + 12),
              (std::vector<std::uint8_t>{3, 0, 0, 0, 0x80, 6, 0x04, 0x03, 0x09, 0x04, 16, 0}));
    // Without the last argument the buffer is 12 + 18 = 30 bytes, so the data area is as large as
    // the requested length here.
    EXPECT_EQ(DescriptorRequest(1, 0x0100, 0, 18).size(), 30u);
}

TEST(UsbRecords, ConnectionInformationFields)
{
    auto r = ConnectionInformationRequest(7);
    // The 365-byte record holds the connection index at byte 0, the 18-byte device descriptor from
    // byte 4, the hub flag at 24, the open-pipe count at 27 and the status at 31. Pipe records
    // start at 35 and repeat every 11 bytes, with the max packet size at offset 4 of each.
    ASSERT_EQ(r.size(), 365u);
    EXPECT_EQ(r[0], 7);
    // In a device descriptor, the vendor and product ids are little-endian at bytes 8 to 11, so
    // 0x7A, 0x3C reads as 0x3C7A.
    const std::uint8_t descriptor[18] = {18, 1, 0, 2, 0, 0, 0, 64, 0x7A, 0x3C, 0x01, 0x0A, 0, 1, 1, 2, 3, 1};
    std::copy(std::begin(descriptor), std::end(descriptor), r.begin() + 4);
    r[24] = 0;         // not a hub
    r[27] = 3;         // three open pipes
    r[31] = 1;         // connected
    r[35 + 4] = 0x00;  // first pipe: 512-byte packets
    r[35 + 5] = 0x02;
    r[46 + 4] = 64;    // second pipe: 64-byte packets
    const ConnectionInformation info = ParseConnectionInformation(r);
    EXPECT_EQ(info.vendorId(), 0x3C7A);
    EXPECT_EQ(info.productId(), 0x0A01);
    EXPECT_FALSE(info.deviceIsHub);
    EXPECT_EQ(info.openPipes, 3u);
    EXPECT_EQ(info.status, 1u);
    EXPECT_EQ(info.secondPipeMaxPacket, 64);
    r[24] = 1;
    EXPECT_TRUE(ParseConnectionInformation(r).deviceIsHub);

    std::vector<std::uint8_t> node(76, 0);
    node[6] = 4;
    // The port count is read from byte 6 of the hub node reply.
    EXPECT_EQ(NumberOfPortsOf(node), 4);
}

TEST(UsbRecords, NameRecords)
{
    // Driver-key style: actual length, then the UTF-16 name.
    const std::vector<std::uint8_t> hcd = {14, 0, 0, 0, 'R', 0, 'o', 0, 'o', 0, 't', 0, 0, 0};
    // The actual length covers the whole 14-byte record, header included. NameOf's last argument
    // caps the output: 2048 gives the whole name, while 3 gives only two characters.
    EXPECT_EQ(ActualLengthOf(hcd, kHcdNameHeader), 14u);
    EXPECT_EQ(NameOf(hcd, kHcdNameHeader, 2048), "Root");
    EXPECT_EQ(NameOf(hcd, kHcdNameHeader, 3), "Ro");
    // Connection-name style: connection index first.
    const std::vector<std::uint8_t> conn = {2, 0, 0, 0, 14, 0, 0, 0, 'H', 0, 'u', 0, 'b', 0, 0xE9, 0, 0, 0};
    EXPECT_EQ(ActualLengthOf(conn, kConnectionNameHeader), 14u);
    // The UTF-16 unit 0xE9 comes out as the two UTF-8 bytes C3 A9, so NameOf returns UTF-8.
    EXPECT_EQ(NameOf(conn, kConnectionNameHeader, 2048), "Hub\xC3\xA9");
}

TEST(UsbRecords, DeclaredStrings)
{
    // Bytes 14 to 16 of a device descriptor are its manufacturer, product and serial string
    // indices; "18, 1" with the rest zero declares none of them.
    std::array<std::uint8_t, 18> plain{18, 1};
    std::array<std::uint8_t, 18> withSerial = plain;
    withSerial[16] = 3;
    // A 9-byte configuration descriptor with string index 0 at byte 6, then a 9-byte interface
    // descriptor whose string index sits at offset 17, then a 7-byte endpoint descriptor.
    const std::vector<std::uint8_t> config = {9, 2, 25, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 8, 6, 0x50, 0,
                                              7, 5, 0x81, 2, 64, 0, 0};
    auto withInterfaceString = config;
    withInterfaceString[17] = 5;
    auto withConfigString = config;
    withConfigString[6] = 4;
    auto brokenConfig = withInterfaceString;
    brokenConfig[0] = 8;  // a configuration descriptor of another length stops the walk
    // An interface descriptor declared as 11 bytes long is still read, and its string index 7 at
    // offset 17 is found.
    auto interface11 = std::vector<std::uint8_t>{9, 2, 22, 0, 1, 1, 0, 0x80, 50, 11, 4, 0, 0, 1, 8, 6, 0x50, 7, 0, 0, 0};
    // The zero-length descriptor at offset 9 ends the walk, so the 5 after it is never seen.
    auto zeroLength = std::vector<std::uint8_t>{9, 2, 20, 0, 1, 1, 0, 0x80, 50, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5, 0};

    EXPECT_TRUE(DeclaresStrings(withSerial, config));
    EXPECT_FALSE(DeclaresStrings(plain, config));
    EXPECT_TRUE(DeclaresStrings(plain, withInterfaceString));
    EXPECT_TRUE(DeclaresStrings(plain, withConfigString));
    EXPECT_FALSE(DeclaresStrings(plain, brokenConfig));
    EXPECT_TRUE(DeclaresStrings(plain, interface11));
    EXPECT_FALSE(DeclaresStrings(plain, zeroLength));
}

std::u16string withIds(std::u16string head, const std::u16string& ids)
{
    // Padding the head to 21 characters places the ids at character 21, where Identify reads them.
    head.resize(21, u'-');
    return head + ids;
}

TEST(UsbRecords, IdentificationFromStringFour)
{
    struct Case {
        std::u16string text;
        std::uint8_t type;  // 0: not ours
        bool hidBit;
        std::uint16_t vendor, product;
    };
    // Both the "U3" and "PD" prefixes followed by ids give type 1, with the hex read without
    // regard to case. "32" gives type 2 without ids, and its HID bit is set when the fifth
    // character is 2 rather than 1. Lower-case prefixes and one-character strings are rejected.
    const Case cases[] = {
        {withIds(u"U3 Corvane", u"3c7a0A01"), 1, false, 0x3C7A, 0x0A01},
        {withIds(u"PD Corvane", u"abcd1234"), 1, false, 0xABCD, 0x1234},
        {u"32\x0001\x0001\x0002xyz", 2, true, 0, 0},
        {u"32\x0001\x0001\x0001xyz", 2, false, 0, 0},
        {u"32", 2, false, 0, 0},
        {u"u3 lower case", 0, false, 0, 0},
        {u"XY something", 0, false, 0, 0},
        {u"U", 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        auto id = Identify(c.text);
        ASSERT_EQ(id.has_value(), c.type != 0);
        if (!id)
            continue;
        EXPECT_EQ(id->type, c.type);
        EXPECT_EQ(id->hidBit, c.hidBit);
        EXPECT_EQ(id->storageVendorId, c.vendor);
        EXPECT_EQ(id->storageProductId, c.product);
    }
}

TEST(DeviceFilter, Rules)
{
    EXPECT_EQ(SetFilter(nullptr, nullptr, 0), 0);
    // With no filter set, any pair is accepted except 0:0.
    EXPECT_TRUE(FilterAccepts(0x1234, 0x5678));
    EXPECT_TRUE(FilterAccepts(0x0000, 0x0001));
    EXPECT_FALSE(FilterAccepts(0, 0));

    const std::uint32_t vendors[] = {0x13C7A, 0x3C7B};
    const std::uint32_t products[] = {0x30A01, 0x2666};  // only the low 16 bits count
    // Vendors are compared on their low 16 bits too, so 0x13C7A matches 0x3C7A.
    ASSERT_EQ(SetFilter(vendors, products, 2), 0);
    struct Case {
        std::uint16_t vendor, product;
        bool accepted;
    } const cases[] = {
        {0x3C7A, 0x0A01, true},   // the pair's own product id
        {0x3C7A, 0xEA01, true},   // low 12 bits kept, 0xE on top
        {0x3C7A, 0xDA01, false},  // any other top four bits
        {0x3C7A, 0x1A01, false},
        {0x3C7A, 0xEA02, false},
        {0x3C7B, 0xE666, true},
        {0x0952, 0x0A01, false},  // vendor must match
        {0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterAccepts(c.vendor, c.product), c.accepted) << std::hex << c.vendor << ":" << c.product;

    std::vector<std::uint32_t> many(257, 1);
    // A list of 257 pairs is refused with 1. The reset that follows leaves accept-all for the
    // other tests.
    EXPECT_EQ(SetFilter(many.data(), many.data(), 257), 1);
    EXPECT_EQ(SetFilter(nullptr, nullptr, 0), 0);
}

}  // namespace
