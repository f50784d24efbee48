// FormatVolume against a drive answering out of a sparse image: what it sends, in which
// order and pieces, what lands on the LUN, and how it stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sdk/core/ByteOrder.h"
#include "tests/sdk/format/FormatRig.h"

namespace {

using platform::fake::Reply;

// One WRITE(10) as sent: start address and sector count, compared as a pair so whole sequences can
// be matched with one EXPECT.
struct Write {
    std::uint32_t address, count;
    bool operator==(const Write&) const = default;
};

// Lets gtest print a mismatched sequence as {address, count} pairs instead of raw bytes.
void PrintTo(const Write& w, std::ostream* os) { *os << "{" << w.address << ", " << w.count << "}"; }

// The WRITE(10) commands the drive received.
std::vector<Write> writesOf(const FormatRig& rig)
{
    std::vector<Write> writes;
    for (const auto& c : rig.fake.fakeVolumes.commands())
        if (c.cdb[0] == 0x2A)
            writes.push_back({bytes::be32(c.cdb.data() + 2), bytes::be16(c.cdb.data() + 7)});
    return writes;
}

// `length` sectors at `start` in 64-sector pieces.
std::vector<Write> pieces(std::uint32_t start, std::uint32_t length)
{
    std::vector<Write> out;
    // The last piece takes the remainder; for example, pieces(8096, 256) is four writes of 64, and
    // pieces(56, 32) is one write of 32.
    for (std::uint32_t done = 0; done < length; done += 64)
        out.push_back({start + done, std::min(64u, length - done)});
    return out;
}

// Takes the left side by value, so chained sums build one list in order.
std::vector<Write> operator+(std::vector<Write> a, const std::vector<Write>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool allZero(const std::vector<std::uint8_t>& data, std::size_t from = 0)
{
    return std::all_of(data.begin() + static_cast<std::ptrdiff_t>(from), data.end(),
                       [](std::uint8_t b) { return b == 0; });
}

std::vector<std::uint8_t> head(const std::vector<std::uint8_t>& sector, std::size_t n)
{
    return std::vector<std::uint8_t>(sector.begin(), sector.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(FormatVolume, WritesFatsRootBootRegionAndMbrInPiecesOf64)
{
    struct Row {
        std::uint64_t sectors;
        std::vector<Write> expected;
    };
    // The expected order is FATs, then root, then boot region, and the partition table at sector 0
    // comes last. For FAT32, 8064 + 6240 = 14 304 for the first FAT, plus 1024 for the second,
    // plus another 1024 for the root.
    const Row rows[] = {
        // FAT12: FATs of 8 at 40 and 48, root at 56, the 8 reserved sectors at 32
        {20'000, pieces(40, 8) + pieces(48, 8) + pieces(56, 32) + pieces(32, 8) + pieces(0, 32)},
        // FAT16: FATs of 256 at 8096 and 8352, root at 8608, 2 boot sectors at 8064
        {100'000, pieces(8096, 256) + pieces(8352, 256) + pieces(8608, 32) + pieces(8064, 2) + pieces(0, 32)},
        // FAT32: FATs of 1024 after 6240 reserved, the root cluster, the boot region twice
        {4'194'304, pieces(14'304, 1024) + pieces(15'328, 1024) + pieces(16'352, 32) + pieces(8064, 8) +
                        pieces(8072, 8) + pieces(0, 32)},
    };
    for (const Row& row : rows) {
        FormatRig rig(row.sectors);
        ASSERT_EQ(rig.format("SECURE"), 0);
        EXPECT_EQ(writesOf(rig), row.expected) << row.sectors;
        // Without the device flag the controller is never asked to clear anything.
        EXPECT_TRUE(rig.drive.clears.empty());
    }
}

TEST(FormatVolume, ZeroesWhatWasThereAndStartsBothFatCopies)
{
    FormatRig rig(100'000);
    // 700 sectors from 8064 reach 8763, past the root's end at 8640. Every byte checked below must
    // therefore have been rewritten.
    rig.image.write(8064, std::vector<std::uint8_t>(700 * 512, 0xEE));  // an old volume's metadata
    ASSERT_EQ(rig.format("SECURE"), 0);

    for (std::uint32_t fat : {8096u, 8352u}) {
        const auto copy = rig.image.read(fat, 256);
        // The first FAT16 entries are the media byte padded with 0xFF and an end-of-chain marker;
        // all other entries must be free.
        EXPECT_EQ(head(copy, 4), (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0xFF})) << fat;
        EXPECT_TRUE(allZero(copy, 4)) << fat;
    }
    const auto root = rig.image.read(8608, 32);
    EXPECT_EQ(head(root, 12), (std::vector<std::uint8_t>{'S', 'E', 'C', 'U', 'R', 'E', ' ', ' ', ' ', ' ', ' ', 0x28}));
    EXPECT_TRUE(allZero(root, 12));
}

TEST(FormatVolume, Fat32StartsTheRootClusterChain)
{
    FormatRig rig(4'194'304);
    ASSERT_EQ(rig.format(""), 0);
    // FAT32 entries 0, 1 and 2, where entry 2 ends the one-cluster root chain with 0x0FFFFFFF.
    for (std::uint32_t fat : {14'304u, 15'328u})
        EXPECT_EQ(head(rig.image.read(fat, 1), 12),
                  (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_TRUE(allZero(rig.image.read(16'352, 32))) << "no label, empty root cluster";
    // Sectors 8064-8071 and 8072-8079 hold the same 8-sector region, the primary and its backup at
    // partition sector 8.
    EXPECT_EQ(rig.image.read(8064, 8), rig.image.read(8072, 8)) << "boot region copy";
}

TEST(FormatVolume, AddsTheFirstSectorToEveryAddress)
{
    FormatRig rig(20'100);
    // This matches the FAT12 20 000-sector sequence with 100 added to each address, e.g. 40
    // becomes 140. The partition table at 0 moves to 100 too.
    ASSERT_EQ(FormatVolume(rig.device, 100, 20'000, 0, "SECURE"), 0);
    EXPECT_EQ(writesOf(rig),
              pieces(140, 8) + pieces(148, 8) + pieces(156, 32) + pieces(132, 8) + pieces(100, 32));
}

TEST(FormatVolume, DeviceFlagHasTheControllerClearTheTables)
{
    FormatRig rig(100'000);
    rig.device.deviceFlag = true;
    // The unit passed to format reaches both the clear requests and the first command.
    ASSERT_EQ(rig.format("SECURE", 5), 0);

    using Clear = testsupport::ImageDrive::Clear;
    ASSERT_EQ(rig.drive.clears.size(), 3u);
    // The root is cleared as 64 sectors although it spans 32.
    const Clear expected[] = {{'E', 8096, 256, 5, 0}, {'E', 8352, 256, 5, 0}, {'E', 8608, 64, 5, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.drive.clears[i].first, expected[i].first);
        EXPECT_EQ(rig.drive.clears[i].count, expected[i].count);
        EXPECT_EQ(rig.drive.clears[i].unit, expected[i].unit);
        EXPECT_EQ(rig.drive.clears[i].fourth, 0);
    }
    const auto& commands = rig.fake.fakeVolumes.commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].cdb, (std::vector<std::uint8_t>{0x06, 0x86, 0xA0, 0x1F, 0, 0, 0x00, 0x01, 0, 0, 5, 0}));
    // The first command the drive receives is checked byte for byte, with a 50-second timeout.
    EXPECT_EQ(commands[0].timeoutSeconds, 50u);

    // One 64-sector write starts each FAT copy, one writes the root directory.
    EXPECT_EQ(writesOf(rig), (std::vector<Write>{{8096, 64}, {8352, 64}, {8608, 64}, {8064, 2}, {0, 32}}));
    for (std::uint32_t fat : {8096u, 8352u})
        EXPECT_EQ(head(rig.image.read(fat, 1), 4), (std::vector<std::uint8_t>{0xF8, 0xFF, 0xFF, 0xFF})) << fat;
}

TEST(FormatVolume, DeviceFlagSplitsClearsBeyondTheCommandsCount)
{
    FormatRig rig(0xFFFFFFFF);
    rig.device.deviceFlag = true;
    ASSERT_EQ(rig.format("SECURE"), 0);
    // Each FAT of 262 112 sectors is cleared from its start as 262 144 sectors, in runs
    // of at most 65 472 (the largest multiple of 64 the 16-bit count holds).
    const auto& clears = rig.drive.clears;
    std::size_t i = 0;
    // The second FAT starts 262 112 sectors after the first, so the first FAT's rounded-up clear
    // runs 32 sectors into it.
    for (std::uint32_t fatStart : {8064u + 64, 8064u + 64 + 262'112}) {
        std::uint64_t next = fatStart;
        while (i < clears.size() && next < fatStart + 262'144u) {
            EXPECT_EQ(clears[i].first, next);
            EXPECT_EQ(clears[i].count % 64, 0);
            EXPECT_LE(clears[i].count, 65'472);
            next += clears[i++].count;
        }
        // The runs must be contiguous and cover 262 144 sectors exactly, which is four full runs
        // plus 256.
        EXPECT_EQ(next, fatStart + 262'144u);
    }
    // After both FATs exactly one clear remains, for the 128-sector root cluster.
    ASSERT_EQ(clears.size(), i + 1);
    EXPECT_EQ(clears[i].first, 8064u + 64 + 2 * 262'112);  // the root cluster
    EXPECT_EQ(clears[i].count, 128);
}

TEST(FormatVolume, FirstFailingWriteEndsTheFormat)
{
    struct Row {
        Reply reply;
        int result;
    };
    // An OS error code is returned as is, while a check condition becomes -2.
    for (const Row& row : {Row{Reply::osFailure(31), 31}, Row{Reply::checkCondition(3), -2}}) {
        FormatRig rig(100'000);
        rig.drive.failingWrite = {{3, row.reply}};
        EXPECT_EQ(rig.format("SECURE"), row.result);
        // Write 3 in FAT16 order is the last piece of the first FAT. The count of 4 includes the
        // failed write.
        EXPECT_EQ(rig.drive.writes, 4u) << "nothing sent after the failure";
        // The partition table is written last, so a failure anywhere earlier leaves sector 0
        // untouched.
        EXPECT_TRUE(allZero(rig.image.read(0, 1))) << "no partition table on a half-written LUN";
    }
}

TEST(FormatVolume, Fat32NeedsTheUnitFromTheRdPage)
{
    FormatRig unreadable(4'194'304);
    unreadable.drive.pages.erase(testsupport::ImageDrive::kRd);
    // Only FAT32 needs the unit, and without it no write is sent at all.
    EXPECT_EQ(unreadable.format("SECURE"), ResultOf(FormatFailure::NoAllocationUnit));
    EXPECT_EQ(unreadable.drive.writes, 0u);

    FormatRig zeroUnit(4'194'304, 0);
    EXPECT_EQ(zeroUnit.format("SECURE"), ResultOf(FormatFailure::NoAllocationUnit));
    EXPECT_EQ(zeroUnit.drive.writes, 0u);

    // Without the identity page the hint is taken from a zeroed page.
    FormatRig noIdentity(4'194'304, 8192, 0x48);
    noIdentity.drive.pages.erase(testsupport::ImageDrive::kIdentity);
    ASSERT_EQ(noIdentity.format("SECURE"), 0);
    // Byte 13 is sectors per cluster, which for this size comes out as 32.
    EXPECT_EQ(noIdentity.image.read(8064, 1)[13], 32);
}

TEST(FormatVolume, RefusesALunTooSmallForItsLayout)
{
    FormatRig rig(40);
    EXPECT_EQ(rig.format("SECURE"), ResultOf(FormatFailure::VolumeTooSmall));
    EXPECT_EQ(rig.drive.writes, 0u);
}

TEST(FormatVolume, SerialIsDrawnFromTheClockAtEachFormat)
{
    auto fat16Serial = [](std::int64_t advanceMs) {
        FormatRig rig(100'000);
        // The serial depends only on the virtual clock, so equal advances give equal serials
        // across rigs.
        rig.fake.virtualClock.advance(static_cast<std::uint64_t>(advanceMs));
        rig.format("SECURE");
        const auto boot = rig.image.read(8064, 1);
        return std::vector<std::uint8_t>(boot.begin() + 39, boot.begin() + 43);
    };
    EXPECT_EQ(fat16Serial(0), fat16Serial(0)) << "the same time gives the same serial";
    EXPECT_NE(fat16Serial(0), fat16Serial(1000)) << "a second later gives another";

    // FAT32 stores the same four values with the first as the most significant byte.
    FormatRig rig32(4'194'304);
    rig32.format("SECURE");
    const auto boot = rig32.image.read(8064, 1);
    auto serial16 = fat16Serial(0);
    std::reverse(serial16.begin(), serial16.end());
    // Both rigs read the clock at zero advance, so the FAT32 field at 67-70 must equal the FAT16
    // bytes at 39-42 reversed.
    EXPECT_EQ(std::vector<std::uint8_t>(boot.begin() + 67, boot.begin() + 71), serial16);
}

}  // namespace
