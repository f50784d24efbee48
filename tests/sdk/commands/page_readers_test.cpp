/*
 * Checks the CSCSICommander readers that decode device pages (total sectors, unit size, hint,
 * write protection and the RD flag), plus the password alphabet check and the INFO-page value
 * helpers. The fixture serves the RD page for block 06 05 'R' 'D', the INFO page for 06 05 'I' 'N'
 * 'F' 'O', and the identity page for 06 05 alone. A reader returns a PageRead value, and a failing
 * reply gives PageUnreadable. rdA5 builds an A5 RD page whose fields the total and unit readers
 * decode, and an INFO page can override the computed total.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sdk/commands/CSCSICommander.h"
#include "sdk/core/ByteOrder.h"
#include "tests/support/RecordingFixture.h"

namespace {

using platform::fake::Reply;

// A zeroed 528-byte page, the length each page read carries.
std::vector<std::uint8_t> page() { return std::vector<std::uint8_t>(528, 0); }

// An A5 RD page with the 'S' 'W' 2 mark, a layout code and a unit.
std::vector<std::uint8_t> rdA5(std::uint8_t layout, std::uint8_t entries, std::uint16_t unit)
{
    // Bytes 4–5 hold the unit little-endian, byte 13 the layout code, bytes 16–18 the mark, and
    // byte 35 the entry count.
    auto p = page();
    p[0] = 0xA5;
    bytes::putLe16(&p[4], unit);
    p[13] = layout;
    p[16] = 'S';
    p[17] = 'W';
    p[18] = 2;
    p[35] = entries;
    return p;
}

class PageReaders : public RecordingFixture {
protected:
    void serveRd(const std::vector<std::uint8_t>& rd) { volumes().expect(block({0x06, 0x05, 'R', 'D'}), Reply::good(rd)); }
    void serveInfo(const std::vector<std::uint8_t>& info)
    {
        volumes().expect(block({0x06, 0x05, 'I', 'N', 'F', 'O'}), Reply::good(info));
    }
    CSCSICommander device{'E', kNullHandle};
};

TEST(PasswordText, AlphabetIsPrintableAsciiWithoutSpace)
{
    struct Case {
        const char* text;
        std::uint32_t length;
        PasswordText expected;
    };
    using enum PasswordText;
    // '!' (0x21) and '~' (0x7E) are accepted. Space, tab, 0x7F and bytes above 0x7F fall outside
    // the alphabet. Length 0 is Empty even with text, and null with a nonzero length is Missing.
    const Case cases[] = {
        {"Abc123~", 7, Valid},          {"!", 1, Valid},
        {"has space", 9, OutsideAlphabet}, {"del\x7f", 4, OutsideAlphabet},
        {"tab\t", 4, OutsideAlphabet},   {"\xC3\xA9", 2, OutsideAlphabet},
        {"", 0, Empty},                  {nullptr, 3, Missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSCSICommander::CheckPasswordText(c.text, c.length), c.expected) << (c.text ? c.text : "(null)");
}

TEST_F(PageReaders, TotalSectorsFromTheEntryTable)
{
    // Layout DD with 2 entries and unit 64: the entries at 25 and 29 give (100 + 50) × 64 = 9600.
    // The zero INFO page does not override this total.
    auto rd = rdA5(0xDD, 2, 64);
    bytes::putLe16(&rd[25], 100);
    bytes::putLe16(&rd[29], 50);
    bytes::putLe16(&rd[44], 999);  // entry 2: not counted when n = 2
    serveInfo(page());
    std::uint32_t total = 0;
    EXPECT_EQ(device.ReadTotalSectors(&total, rd.data()), PageRead::Done);
    EXPECT_EQ(total, 9600u);
}

TEST_F(PageReaders, TotalSectorsSumsEveryEntryWhenThereAreMore)
{
    auto rd = rdA5(0xAD, 6, 2);
    // The entry offsets are unevenly spaced: 25 and 29, then 44, 48 and 52, then 78 onward in
    // steps of 4. The sum 1 + … + 6 = 21, times unit 2, gives 42.
    const int offsets[] = {25, 29, 44, 48, 52, 78};
    for (int i = 0; i < 6; ++i)
        bytes::putLe16(&rd[offsets[i]], static_cast<std::uint16_t>(i + 1));
    bytes::putLe16(&rd[82], 1000);  // entry 6: beyond n
    serveInfo(page());
    std::uint32_t total = 0;
    EXPECT_EQ(device.ReadTotalSectors(&total, rd.data()), PageRead::Done);
    EXPECT_EQ(total, 2u * (1 + 2 + 3 + 4 + 5 + 6));

    // A full table: each entry is a bit of its own, so an entry read from a wrong place shows.
    auto full = rdA5(0xAD, 16, 2);
    // With entry i holding 1 << i, sixteen entries sum to 0xFFFF, times unit 2 gives 131070. An
    // entry read from a wrong offset would change some bit of that sum.
    const int allOffsets[] = {25, 29, 44, 48, 52, 78, 82, 86, 90, 94, 98, 102, 106, 110, 114, 118};
    for (int i = 0; i < 16; ++i)
        bytes::putLe16(&full[allOffsets[i]], static_cast<std::uint16_t>(1u << i));
    serveInfo(page());
    EXPECT_EQ(device.ReadTotalSectors(&total, full.data()), PageRead::Done);
    EXPECT_EQ(total, 2u * 0xFFFFu);
}

TEST_F(PageReaders, InfoSectorCountReplacesTheComputedTotal)
{
    auto rd = rdA5(0xDD, 2, 64);
    auto info = page();
    // With byte 311 at 0xBC, the little-endian count at 312 (7856128) replaces the table's total.
    // The extra sectors from the 06 0C reply, 0x2000 = 8192, are added to it.
    info[311] = 0xBC;
    bytes::putLe32(&info[312], 7856128);
    serveInfo(info);
    volumes().expect(block({0x06, 0x0C}), Reply::good({0x00, 0x20, 0, 0}));
    std::uint32_t total = 0;
    EXPECT_EQ(device.ReadTotalSectors(&total, rd.data()), PageRead::Done);
    EXPECT_EQ(total, 7856128u + 8192u);
}

TEST_F(PageReaders, TotalSectorsForOtherLayoutsUsesTheUnitSize)
{
    // Layout 0x11: the total is the 16-bit value at 21 (10) × the entry count 3 × the unit size
    // 0x2000 = 245760. The unit size comes from a second RD read.
    auto rd = rdA5(0x11, 3, 0x2000);
    bytes::putLe16(&rd[21], 10);
    serveRd(rd);  // the unit size reads the RD page again
    serveInfo(page());
    std::uint32_t total = 0;
    EXPECT_EQ(device.ReadTotalSectors(&total, rd.data()), PageRead::Done);
    EXPECT_EQ(total, 10u * 3u * 0x2000u);
}

TEST_F(PageReaders, TotalSectorsOfAB5Page)
{
    // For B5 the total is the 32-bit little-endian value at 276 × the one at 283: 960 × 8192 =
    // 7864320. A null page argument makes the reader fetch the RD page itself.
    auto rd = page();
    rd[0] = 0xB5;
    bytes::putLe32(&rd[276], 960);
    bytes::putLe32(&rd[283], 8192);
    serveRd(rd);
    std::uint32_t total = 0;
    EXPECT_EQ(device.ReadTotalSectors(&total, nullptr), PageRead::Done);
    EXPECT_EQ(total, 960u * 8192u);
}

TEST_F(PageReaders, TotalSectorsRefusesUnusablePages)
{
    // total starts at 77, so the refusals are shown to leave it untouched. Format byte 0x99 is
    // unknown, a mark byte of 3 instead of 2 fails the mark check, and 17 entries exceed the
    // table.
    std::uint32_t total = 77;
    auto unknown = page();
    unknown[0] = 0x99;
    EXPECT_EQ(device.ReadTotalSectors(&total, unknown.data()), PageRead::UnknownFormat);
    auto unmarked = rdA5(0xDD, 2, 64);
    unmarked[18] = 3;
    EXPECT_EQ(device.ReadTotalSectors(&total, unmarked.data()), PageRead::MarkMissing);
    // A table announcing more entries than it holds is not read past its end.
    auto tooLong = rdA5(0xDD, 17, 64);
    EXPECT_EQ(device.ReadTotalSectors(&total, tooLong.data()), PageRead::TooManyEntries);
    EXPECT_EQ(total, 77u);
    volumes().expect(block({0x06, 0x05, 'R', 'D'}), Reply::checkCondition(2));
    EXPECT_EQ(device.ReadTotalSectors(&total, nullptr), PageRead::PageUnreadable);
}

TEST_F(PageReaders, UnitSizeOfEachFormat)
{
    auto a5 = rdA5(0xDD, 0, 0x2000);
    serveRd(a5);
    std::uint32_t unit = 0;
    std::vector<std::uint8_t> copy(528, 0);
    // Given room for the whole page, the reader copies all 528 RD bytes out and takes an A5 page's
    // unit from bytes 4–5.
    EXPECT_EQ(device.ReadUnitSize(&unit, copy.data(), 528), PageRead::Done);
    EXPECT_EQ(unit, 0x2000u);
    EXPECT_EQ(copy, a5);

    // With byte 192 at 0xAA, the little-endian value at 193 adds multiples of 65536: 0x2000 + 2 ×
    // 65536 = 139264.
    a5[192] = 0xAA;
    bytes::putLe16(&a5[193], 2);
    serveRd(a5);
    EXPECT_EQ(device.ReadUnitSize(&unit, nullptr, 0), PageRead::Done);
    EXPECT_EQ(unit, 0x2000u + 2u * 65536u);

    auto b5 = page();
    b5[0] = 0xB5;
    bytes::putLe32(&b5[283], 16384);
    serveRd(b5);
    EXPECT_EQ(device.ReadUnitSize(&unit, nullptr, 0), PageRead::Done);
    EXPECT_EQ(unit, 16384u);

    // A copy buffer of 527 bytes, one short of the page, gives NoRoom. An all-zero page has no
    // known format.
    EXPECT_EQ(device.ReadUnitSize(&unit, copy.data(), 527), PageRead::NoRoom);
    serveRd(page());
    EXPECT_EQ(device.ReadUnitSize(&unit, nullptr, 0), PageRead::UnknownFormat);
    volumes().expect(block({0x06, 0x05, 'R', 'D'}), Reply::checkCondition(2));
    EXPECT_EQ(device.ReadUnitSize(&unit, nullptr, 0), PageRead::PageUnreadable);
}

TEST_F(PageReaders, HintIsAtMostThirtyTwoBytesFrom213)
{
    auto identity = page();
    // The identity page holds 40 letters from 213. The hint takes at most 32 bytes and no more
    // than the size given: 32 letters with room 64, 4 with room 4. The buffers start zeroed, so
    // the copies read as strings. A size of 0 is BadArgument.
    for (int i = 0; i < 40; ++i)
        identity[213 + i] = static_cast<std::uint8_t>('a' + i % 26);
    volumes().expect(block({0x06, 0x05}), Reply::good(identity));
    char hint[64] = {};
    EXPECT_EQ(device.ReadHint(hint, sizeof hint), PageRead::Done);
    EXPECT_EQ(std::string(hint), "abcdefghijklmnopqrstuvwxyzabcdef");

    volumes().expect(block({0x06, 0x05}), Reply::good(identity));
    char four[5] = {};
    EXPECT_EQ(device.ReadHint(four, 4), PageRead::Done);
    EXPECT_STREQ(four, "abcd");

    EXPECT_EQ(device.ReadHint(hint, 0), PageRead::BadArgument);
    volumes().expect(block({0x06, 0x05}), Reply::checkCondition(2));
    EXPECT_EQ(device.ReadHint(hint, 8), PageRead::PageUnreadable);
}

TEST_F(PageReaders, WriteProtectAndRdFlag)
{
    std::uint8_t flag = 9;
    // Bit 0x80 of mode-header byte 3 decides the flag: 0x80 gives 1 and 0x7F gives 0. A failed
    // read answers -2 and leaves the flag at 9.
    volumes().expect(block({0x5A, 0, 0, 0, 1}), Reply::good({0, 6, 0, 0x80, 0, 0, 0, 0}));
    EXPECT_EQ(device.ReadWriteProtect(&flag, 1), 0);
    EXPECT_EQ(flag, 1);
    volumes().expect(block({0x5A}), Reply::good({0, 6, 0, 0x7F, 0, 0, 0, 0}));
    EXPECT_EQ(device.ReadWriteProtect(&flag, 0), 0);
    EXPECT_EQ(flag, 0);
    flag = 9;
    volumes().expect(block({0x5A}), Reply::checkCondition(2));
    EXPECT_EQ(device.ReadWriteProtect(&flag, 0), -2);
    EXPECT_EQ(flag, 9);

    auto rd = page();
    // The RD flag is bit 0x08 of RD byte 11.
    rd[11] = 0x08;
    serveRd(rd);
    EXPECT_EQ(device.ReadRdFlag(&flag), PageRead::Done);
    EXPECT_EQ(flag, 1);
    volumes().expect(block({0x06, 0x05, 'R', 'D'}), Reply::checkCondition(2));
    EXPECT_EQ(device.ReadRdFlag(&flag), PageRead::PageUnreadable);
}

TEST(InfoValues, ReadFromTheirOffsets)
{
    auto info = page();
    // INFO values are big-endian. The reserved count at 504 is read only when 'P' 'H' sits at
    // 502–503, and is 0 otherwise; public sectors are at 508. AP sectors equal public sectors
    // until byte 172 is 14, and then 2048 gives 1024.
    bytes::putBe32(&info[504], 0x1000);
    bytes::putBe32(&info[508], 2048);
    EXPECT_EQ(InfoReservedSectors(info.data()), 0u) << "without the PH mark";
    info[502] = 'P';
    info[503] = 'H';
    EXPECT_EQ(InfoReservedSectors(info.data()), 0x1000u);
    EXPECT_EQ(InfoPublicSectors(info.data()), 2048u);
    EXPECT_EQ(InfoApSectors(info.data()), 2048u);
    info[172] = 14;
    EXPECT_EQ(InfoApSectors(info.data()), 1024u);
}

}  // namespace
