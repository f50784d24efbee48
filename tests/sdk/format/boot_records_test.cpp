// Byte layouts of the master boot record, the boot region and the root directory's label.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "sdk/format/BootSector.h"
#include "sdk/format/FatRegion.h"
#include "sdk/format/MasterBootRecord.h"

namespace {

using namespace fat;
using Bytes = std::vector<std::uint8_t>;
using Sector = std::array<std::uint8_t, 512>;

// Copies `length` bytes from `offset`, so a field compares as a byte vector and a mismatch prints
// every byte.
Bytes at(const Sector& s, std::size_t offset, std::size_t length)
{
    return Bytes(s.begin() + offset, s.begin() + offset + length);
}

// Compares text fields byte for byte, without the terminating zero, so the space padding of an
// 11-byte label must match exactly.
Bytes text(const char* t) { return Bytes(t, t + std::strlen(t)); }

// Checks the half-open range [from, to); an empty range passes.
bool zeroFrom(const Sector& s, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i)
        if (s[i] != 0)
            return false;
    return true;
}

// The four serial values are kept distinct so the tests can tell the FAT12/16 byte order from the
// reversed FAT32 order.
const VolumeSerial kSerial{0x11, 0x22, 0x33, 0x44};

TEST(MasterBootRecord, PartitionEntries)
{
    struct Row {
        FatLayout layout;
        Bytes entry;
    };
    // Each entry is status 0x80 (bootable), start CHS, type, end CHS, then the little-endian start
    // and length. In the first row, type 0x01 is at offset 4, start 32 is at offset 8, and 19 968
    // (0x4E00) is at offset 12. In the end sector byte 0x60, bits 6-7 give cylinder bits 8-9, so
    // the cylinder is 256 + 0x37 = 311, and bits 0-5 give sector 32.
    const Row rows[] = {
        // start 32 = CHS 0/1/1; end cylinder 311 (bits 8-9 in the sector byte), head 1, sector 32
        {Fat12Layout(20'000), {0x80, 0x01, 0x01, 0x00, 0x01, 0x01, 0x60, 0x37, 0x20, 0, 0, 0, 0x00, 0x4E, 0, 0}},
        // 2 heads: start 8064 = CHS 126/0/1; end 936/1/32
        {Fat16Layout(60'000), {0x80, 0x00, 0x01, 0x7E, 0x06, 0x01, 0xE0, 0xA8, 0x80, 0x1F, 0, 0, 0xE0, 0xCA, 0, 0}},
        // 16 heads: start CHS 15/12/1; end 194/15/32
        {Fat16Layout(100'000), {0x80, 0x0C, 0x01, 0x0F, 0x06, 0x0F, 0x20, 0xC2, 0x80, 0x1F, 0, 0, 0x20, 0x67, 0x01, 0}},
        // FAT32 ends by the partition size: r = 128 gives head 4 and a sector of 0, made 32
        {*Fat32Layout(4'194'304, 4, 8192),
         {0x80, 0x0C, 0x01, 0x0F, 0x0C, 0x04, 0xE0, 0xF0, 0x80, 0x1F, 0, 0, 0x80, 0xE0, 0x3F, 0}},
        // r = 0: the last head and sector of cylinder c - 1 (9999)
        {*Fat32Layout(8064 + 512 * 10'000, 4, 8192),
         {0x80, 0x0C, 0x01, 0x0F, 0x0C, 0x0F, 0xE0, 0x0F, 0x80, 0x1F, 0, 0, 0x00, 0x20, 0x4E, 0}},
        // the largest LUN: r = 127 gives head 3, sector 31; cylinder bits cut to 10
        {*Fat32Layout(0xFFFFFFFF, 4, 8192),
         {0x80, 0x0C, 0x01, 0x0F, 0x0C, 0x03, 0xDF, 0xF0, 0x80, 0x1F, 0, 0, 0x7F, 0xE0, 0xFF, 0xFF}},
    };
    for (const Row& row : rows) {
        Sector mbr;
        // Filling with 0xEE means the zero checks below pass only if the builder clears the other
        // entries itself, not because the buffer started empty.
        mbr.fill(0xEE);
        BuildMasterBootRecord(row.layout, mbr);
        EXPECT_EQ(at(mbr, 446, 16), row.entry) << row.layout.lunSectors;
        // The three unused entries take bytes 462 to 509, right before the signature.
        EXPECT_TRUE(zeroFrom(mbr, 462, 510)) << "the other three entries";
        EXPECT_EQ(at(mbr, 510, 2), (Bytes{0x55, 0xAA}));
    }
}

TEST(BootSector, Fat12)
{
    Sector b;
    BuildBootSector(Fat12Layout(20'000), kSerial, "SECURE", b);
    EXPECT_EQ(at(b, 0, 3), (Bytes{0xEB, 0x3E, 0x90}));
    // The BIOS parameter block: 512 bytes per sector, 8 per cluster, 8 reserved, 2 FATs, 512 root
    // entries (32 sectors of 16), 19 968 in the 16-bit total, media 0xF8, 8 sectors per FAT, 32
    // per track, 2 heads, 32 hidden and a zero 32-bit total.
    EXPECT_EQ(at(b, 11, 25), (Bytes{0x00, 0x02, 8, 8, 0, 2, 0x00, 0x02, 0x00, 0x4E, 0xF8, 8, 0, 32, 0, 2, 0,
                                    32, 0, 0, 0, 0, 0, 0, 0}));
    // Drive number and reserved byte, then signature 0x29, then the serial in the order given.
    EXPECT_EQ(at(b, 36, 7), (Bytes{0, 0, 0x29, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(at(b, 43, 11), text("SECURE     "));
    EXPECT_EQ(at(b, 54, 8), text("FAT12   "));
    EXPECT_EQ(at(b, 510, 2), (Bytes{0x55, 0xAA}));
}

TEST(BootSector, Fat16TotalFieldsAndHeadsBySize)
{
    Sector small, large;
    BuildBootSector(Fat16Layout(60'000), kSerial, "SECURE", small);
    BuildBootSector(Fat16Layout(100'000), kSerial, "SECURE", large);
    // 60 000: 2 heads, P = 51 936 in the 16-bit total; 100 000: 16 heads, P = 91 936 in the 32-bit one.
    EXPECT_EQ(at(small, 11, 25), (Bytes{0x00, 0x02, 1, 32, 0, 2, 0x00, 0x02, 0xE0, 0xCA, 0xF8, 0x00, 0x01, 32, 0,
                                        2, 0, 0x80, 0x1F, 0, 0, 0, 0, 0, 0}));
    // Here the 16-bit total is 0, and 91 936 (0x016720) moves to the 32-bit total at offset 32.
    // The 8064 hidden sectors (0x1F80) match the partition start.
    EXPECT_EQ(at(large, 11, 25), (Bytes{0x00, 0x02, 2, 32, 0, 2, 0x00, 0x02, 0, 0, 0xF8, 0x00, 0x01, 32, 0, 16,
                                        0, 0x80, 0x1F, 0, 0, 0x20, 0x67, 0x01, 0x00}));
    EXPECT_EQ(at(large, 0, 3), (Bytes{0xEB, 0x3E, 0x90}));
    EXPECT_EQ(at(large, 36, 7), (Bytes{0, 0, 0x29, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(at(large, 54, 8), text("FAT16   "));
    EXPECT_EQ(at(large, 510, 2), (Bytes{0x55, 0xAA}));
}

TEST(BootSector, Fat32)
{
    Sector b;
    BuildBootSector(*Fat32Layout(4'194'304, 4, 8192), kSerial, "SECURE", b);
    // FAT32 uses a longer jump (0x58) than FAT12/16 (0x3E) because its extended parameter block is
    // larger. The jump is followed by the 8-byte OEM name.
    EXPECT_EQ(at(b, 0, 11), (Bytes{0xEB, 0x58, 0x90, 'M', 'S', 'W', 'I', 'N', '4', '.', '1'}));
    // 32 per cluster, 6240 reserved (0x1860), zero root entries, zero 16-bit total and zero 16-bit
    // FAT size, and 4 186 240 (4 194 304 - 8064) in the 32-bit total.
    EXPECT_EQ(at(b, 11, 25), (Bytes{0x00, 0x02, 32, 0x60, 0x18, 2, 0, 0, 0, 0, 0xF8, 0, 0, 32, 0, 16, 0, 0x80,
                                    0x1F, 0, 0, 0x80, 0xE0, 0x3F, 0x00}));
    // 1024 sectors per FAT, zero flags and version, root cluster 2, FSInfo in sector 1, and the
    // backup boot sector at 8. That backup is where the format test sees the boot region written a
    // second time.
    EXPECT_EQ(at(b, 36, 16), (Bytes{0x00, 0x04, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 8, 0}));
    EXPECT_TRUE(zeroFrom(b, 52, 64));
    // The first serial value becomes the most significant byte.
    EXPECT_EQ(at(b, 64, 7), (Bytes{0, 0, 0x29, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(at(b, 71, 11), text("SECURE     "));
    EXPECT_EQ(at(b, 82, 8), text("FAT32   "));
    EXPECT_EQ(at(b, 510, 2), (Bytes{0x55, 0xAA}));
}

TEST(BootSector, LabelFieldAgreesWithTheRootDirectory)
{
    struct Row {
        const char* label;
        const char* field;
    };
    // Empty labels, null labels and labels beginning with UNKNOW_X all give the placeholder. A
    // label longer than 11 characters is cut, and a shorter one is padded with spaces.
    for (const Row& row : {Row{"PUBLIC", "PUBLIC     "}, Row{"A LONG LABEL CUT TO 11", "A LONG LABE"},
                           Row{"", "NO NAME    "}, Row{nullptr, "NO NAME    "}, Row{"UNKNOW_X", "NO NAME    "}}) {
        Sector b16, b32;
        BuildBootSector(Fat16Layout(100'000), kSerial, row.label, b16);
        BuildBootSector(*Fat32Layout(4'194'304, 4, 8192), kSerial, row.label, b32);
        EXPECT_EQ(at(b16, 43, 11), text(row.field));
        EXPECT_EQ(at(b32, 71, 11), text(row.field));
    }
}

TEST(BootRegion, Fat32HasFsInfoAndContinuation)
{
    // Eight sectors prefilled with 0xEE, so every byte the checks expect to be zero must be
    // written by the builder.
    std::vector<std::uint8_t> region(8 * 512, 0xEE);
    BuildBootRegion(*Fat32Layout(4'194'304, 4, 8192), kSerial, "SECURE", region);
    Sector fsInfo, continuation;
    std::copy_n(region.begin() + 512, 512, fsInfo.begin());
    std::copy_n(region.begin() + 1024, 512, continuation.begin());
    EXPECT_EQ(at(fsInfo, 0, 4), text("RRaA"));
    EXPECT_TRUE(zeroFrom(fsInfo, 4, 484));
    // The second signature, then the free count 0xFFFFFFFF (unknown) and the next-free hint,
    // cluster 2.
    EXPECT_EQ(at(fsInfo, 484, 12), (Bytes{'r', 'r', 'A', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
    EXPECT_EQ(at(fsInfo, 496, 16), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0xAA}));
    EXPECT_EQ(at(continuation, 510, 2), (Bytes{0x55, 0xAA}));
    // Only sectors 0 to 2 carry content; sectors 3 to 7 of the region must be zeroed.
    EXPECT_TRUE(std::all_of(region.begin() + 3 * 512, region.end(), [](std::uint8_t v) { return v == 0; }));
    EXPECT_EQ(BootRegionSectors(*Fat32Layout(4'194'304, 4, 8192)), 8u);
}

TEST(BootRegion, SizeByType)
{
    EXPECT_EQ(BootRegionSectors(Fat12Layout(20'000)), 8u);   // the reserved region
    // FAT16 writes only 2 sectors, where FAT12 writes all 8 of its reserved sectors.
    EXPECT_EQ(BootRegionSectors(Fat16Layout(100'000)), 2u);
}

TEST(RootDirectory, LabelEntry)
{
    struct Row {
        const char* label;
        const char* name;  // nullptr: no entry
    };
    for (const Row& row : {Row{"SECURE", "SECURE     "}, Row{"A LONG LABEL CUT TO 11", "A LONG LABE"},
                           Row{"UNKNOW_", "UNKNOW_    "}, Row{"UNKNOW_X", nullptr}, Row{"UNKNOW_X SECURE", nullptr},
                           Row{"", nullptr}, Row{nullptr, nullptr}}) {
        Sector dir{};
        // The return value reports whether an entry was written, and the rows require the sector
        // to stay all zero when it is false.
        const bool made = PutLabelEntry(row.label, dir);
        EXPECT_EQ(made, row.name != nullptr) << (row.label ? row.label : "(none)");
        if (row.name) {
            EXPECT_EQ(at(dir, 0, 11), text(row.name));
            // Attribute 0x28 sets both the volume label bit (0x08) and the archive bit (0x20).
            EXPECT_EQ(dir[11], 0x28);
            EXPECT_TRUE(zeroFrom(dir, 12, 512));
        } else {
            EXPECT_TRUE(zeroFrom(dir, 0, 512));
        }
    }
}

}  // namespace
