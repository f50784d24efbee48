// The information pages byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "emulator/Pages.h"

namespace {

using emulator::DeviceConfig;
using emulator::RdFormat;

// 960 units of 8192 sectors, of which 100 are public and one is extra. The RD page tests read the
// unit count 960 back from these values.
DeviceConfig config()
{
    DeviceConfig c;
    c.serial = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters: all three serial ranges
    c.totalSectors = 960 * 8192;
    c.unitSectors = 8192;
    c.extraSectors = 8192;
    c.publicSectors = 100 * 8192;
    return c;
}

// Read a 16-bit or 32-bit little-endian value, or a 32-bit big-endian value, at a byte offset of a
// page.
std::uint32_t le16(const emulator::Page& p, int at) { return p[at] | (p[at + 1] << 8); }
std::uint32_t le32(const emulator::Page& p, int at) { return le16(p, at) | (le16(p, at + 2) << 16); }
std::uint32_t be32(const emulator::Page& p, int at) { return (p[at] << 24) | (p[at + 1] << 16) | (p[at + 2] << 8) | p[at + 3]; }

TEST(IdentityPage, FieldsAtTheirOffsets)
{
    emulator::ControllerState state;
    state.failCount = 4;
    state.hint[0] = 'h';
    state.hint[31] = 'z';
    DeviceConfig c = config();
    c.deviceFlagByte = 0x0B;
    c.clusterHint = 0x53;
    // Called with 2 here, and page[385] shows the 2. The serial flag at 16 and the serial bytes
    // come from the config.
    const auto page = emulator::identityPage(c, state, 2);

    EXPECT_EQ(le16(page, 8), 0x3C7Au);
    EXPECT_EQ(le16(page, 10), 0x5EC1u);
    EXPECT_EQ(page[16], 1);
    // Each string field starts with a length byte of 2 plus 2 per character, e.g. 2 + 2*7 = 16 for
    // seven characters. The first field is followed by a byte of 3.
    EXPECT_EQ(page[44], 2 + 2 * 7);  // "Corvane"
    EXPECT_EQ(page[45], 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&page[46]), 7), "Corvane");
    EXPECT_EQ(page[70], 2 + 2 * 12);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&page[72]), 12), "Corvane Lock");
    // 30 characters give 2 + 60 = 62.
    EXPECT_EQ(page[96], 2 + 2 * 30);
    // Characters 0..11 on even bytes from 98, 12..23 on odd bytes from 99, then one per byte.
    EXPECT_EQ(page[98], 'A');
    // 'L' is character 11, at 98 + 2*11 = 120. 'M' (12) is at 99, and 'X' (23) at 99 + 22 = 121.
    // 'Y' (24) opens the one-per-byte range at 122, so '3' (29) lands at 127 and byte 128 is 0.
    EXPECT_EQ(page[120], 'L');
    EXPECT_EQ(page[99], 'M');
    EXPECT_EQ(page[121], 'X');
    EXPECT_EQ(page[122], 'Y');
    EXPECT_EQ(page[127], '3');
    EXPECT_EQ(page[128], 0);
    EXPECT_EQ(page[148], 1);
    EXPECT_EQ(page[149], 4);
    EXPECT_EQ(page[150], 2);
    EXPECT_EQ(page[154], 0xFF);
    EXPECT_EQ(page[155], 0x01);
    // The fail count of 4 appears at 174, the byte store_test reads as the fail count.
    EXPECT_EQ(page[174], 4);
    // The first and last of the hint's 32 bytes land at 213 and 244, so the hint fills 213 to 244.
    EXPECT_EQ(page[213], 'h');
    EXPECT_EQ(page[244], 'z');
    EXPECT_EQ(page[382], 0x22);
    EXPECT_EQ(page[383], 0x46);
    EXPECT_EQ(page[385], 2);
    // clusterHint and deviceFlagByte appear exactly as given, at 396 and 397.
    EXPECT_EQ(page[396], 0x53);
    EXPECT_EQ(page[397], 0x0B);

    // With serialPresent false, the flag, the serial's length byte and its first character are all
    // zero.
    c.serialPresent = false;
    const auto anonymous = emulator::identityPage(c, state, 0);
    EXPECT_EQ(anonymous[16], 0);
    EXPECT_EQ(anonymous[96], 0);
    EXPECT_EQ(anonymous[98], 0);
}

TEST(InfoPage, TypeSizesAndReservedSectors)
{
    DeviceConfig c = config();
    emulator::ControllerState state;
    // 123 units differs from the 100 units in config, so byte 508 shows which of the two values
    // the page uses.
    state.publicSectors = 123 * 8192;
    auto page = emulator::infoPage(c, state);
    EXPECT_EQ(page[172], 7);
    EXPECT_EQ(page[311], 0);
    EXPECT_EQ(page[502], 'P');
    EXPECT_EQ(page[503], 'H');
    // The unit size at 504 and the public size at 508 are big-endian, hence be32.
    EXPECT_EQ(be32(page, 504), 8192u);
    EXPECT_EQ(be32(page, 508), 123u * 8192);  // the current boundary, not the one made with

    c.infoSizeMarker = true;
    page = emulator::infoPage(c, state);
    EXPECT_EQ(page[311], 0xBC);
    // With the marker set, byte 311 becomes 0xBC and 312 holds 959 units of 8192 sectors, one unit
    // short of the configured total.
    EXPECT_EQ(le32(page, 312), 959u * 8192);
}

TEST(RdPage, EachFormat)
{
    DeviceConfig c = config();
    c.logoutWithoutPassword = true;
    c.rdWriteProtect = true;
    // The default format puts 0xA5 in byte 0 and the unit size at 4. The two flags set above show
    // as bit 3 of byte 11 and as the 'f' at 302.
    auto a5 = emulator::rdPage(c);
    EXPECT_EQ(a5[0], 0xA5);
    EXPECT_EQ(le16(a5, 4), 8192u);
    EXPECT_EQ(a5[11] & 0x08, 0x08);
    EXPECT_EQ(a5[13], 0);
    EXPECT_EQ(a5[16], 'S');
    EXPECT_EQ(a5[17], 'W');
    EXPECT_EQ(a5[18], 2);
    // The zone count at 21 times the byte at 35 must equal the 960 units.
    EXPECT_EQ(le16(a5, 21) * a5[35], 960u);
    EXPECT_EQ(a5[192], 0);
    EXPECT_EQ(a5[302], 'f');

    c.rdFormat = RdFormat::A5Layout;
    c.rdLayoutCode = 0xDD;
    // 70000 units is more than 65535, so the table needs two 16-bit entries, at 25 and 29, that
    // add up to 70000.
    c.totalSectors = 70000 * 64;  // two table entries
    c.unitSectors = 64;
    auto table = emulator::rdPage(c);
    EXPECT_EQ(table[13], 0xDD);
    EXPECT_EQ(table[35], 2);
    EXPECT_EQ(le16(table, 25) + le16(table, 29), 70000u);
    EXPECT_EQ(le16(table, 4), 64u);

    c.rdFormat = RdFormat::B5;
    c.totalSectors = 960 * 8192;
    c.unitSectors = 8192;
    auto b5 = emulator::rdPage(c);
    EXPECT_EQ(b5[0], 0xB5);
    EXPECT_EQ(le32(b5, 276), 960u);
    EXPECT_EQ(le32(b5, 283), 8192u);

    // A unit above 16 bits: its high half behind the 0xAA mark.
    c.rdFormat = RdFormat::A5;
    c.unitSectors = 0x30000;
    c.totalSectors = 4 * 0x30000;
    auto big = emulator::rdPage(c);
    // 0x30000 is 3 << 16, so the low half at 4 is 0 and the 3 follows the 0xAA mark at 193.
    EXPECT_EQ(le16(big, 4), 0u);
    EXPECT_EQ(big[192], 0xAA);
    EXPECT_EQ(le16(big, 193), 3u);
}

TEST(RdPage, SizesTheFormatCannotDescribeAreRefused)
{
    DeviceConfig c = config();
    c.unitSectors = 1;
    c.totalSectors = 65537;  // a prime above 65535: no zone count up to 255 fits
    // A non-empty text names the problem; an empty text means the layout is accepted.
    EXPECT_NE(emulator::rdLayoutProblem(c), "");
    c.rdFormat = RdFormat::A5Layout;
    // A5Layout accepts the size, since it stores counts in a table. 17*65535+1 units would need 18
    // entries of at most 65535.
    EXPECT_EQ(emulator::rdLayoutProblem(c), "");
    c.totalSectors = 17 * 65535 + 1;  // more than 16 table entries
    EXPECT_NE(emulator::rdLayoutProblem(c), "");
    c.rdFormat = RdFormat::B5;
    // B5 stores the unit count in 32 bits (at 276 above), so it accepts the same size.
    EXPECT_EQ(emulator::rdLayoutProblem(c), "");
}

}  // namespace
