/*
 * Checks the pure report builders: the 65-byte command report in both modes byte by byte, the
 * report count, data reports to and from the device with padding and partial takes, and the mutex
 * name taken from a device path.
 */
#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <set>
#include <vector>

#include "sdk/transport/HidReports.h"

namespace {

// The INFO page read: 06 05 'I' 'N' 'F' 'O' and six zero bytes.
constexpr std::uint8_t kInfoBlock[12] = {0x06, 0x05, 'I', 'N', 'F', 'O', 0, 0, 0, 0, 0, 0};

std::vector<std::uint8_t> commandReport(std::uint8_t mode, const std::uint8_t* block, std::uint32_t length,
                                        std::uint32_t reports, bool fromDevice)
{
    // Filled with 0xEE, so the expected zeros show that the builder writes every byte of the
    // report.
    std::vector<std::uint8_t> r(65, 0xEE);
    EXPECT_TRUE(BuildHidCommandReport(mode, block, length, reports, fromDevice, r));
    return r;
}

TEST(HidReports, PageReadCommandReportInBothModes)
{
    EXPECT_EQ(HidReportCount(512, 65), 8u);

    std::vector<std::uint8_t> torm(65, 0);
    // TORM layout traced: byte 0 is 0; bytes 1-2 are the block's first two bytes; 3-6 hold the
    // length 512 little-endian (00 02 00 00); 7-10 hold the report count 8; 11-14 the signature;
    // 15 the direction, 1 for from the device; from byte 17 come the block's other ten bytes.
    const std::uint8_t tormHead[29] = {0,    0x06, 0x05, 0x00, 0x02, 0, 0, 8, 0, 0, 0,   'T', 'O', 'R', 'M',
                                       1,    0,    'I',  'N',  'F',  'O', 0, 0, 0, 0, 0, 0,   0,   0};
    std::copy(std::begin(tormHead), std::end(tormHead), torm.begin());
    EXPECT_EQ(commandReport(kHidModeTorm, kInfoBlock, 512, 8, true), torm);

    std::vector<std::uint8_t> pmap(65, 0);
    // PMAP leaves bytes 1-2 zero and puts all 12 block bytes at 17-28.
    const std::uint8_t pmapHead[29] = {0,    0,    0,    0x00, 0x02, 0, 0, 8, 0, 0, 0, 'P', 'M', 'A', 'P',
                                       1,    0,    0x06, 0x05, 'I',  'N', 'F', 'O', 0, 0, 0, 0,  0,   0};
    std::copy(std::begin(pmapHead), std::end(pmapHead), pmap.begin());
    EXPECT_EQ(commandReport(kHidModePmap, kInfoBlock, 512, 8, true), pmap);
}

TEST(HidReports, ModesDifferOnlyInTheBlockAndSignatureBytes)
{
    std::uint8_t block[12];
    std::iota(std::begin(block), std::end(block), std::uint8_t{0xA0});
    const auto torm = commandReport(kHidModeTorm, block, 0x01020304, 0x0A0B0C0D, false);
    const auto pmap = commandReport(kHidModePmap, block, 0x01020304, 0x0A0B0C0D, false);
    std::set<std::size_t> differing;
    for (std::size_t i = 0; i < torm.size(); ++i)
        if (torm[i] != pmap[i])
            differing.insert(i);
    // Only the block copies at 1-2 and 17-28 and the signature at 11-14 may differ; the length,
    // count and direction bytes are shared.
    std::set<std::size_t> allowed = {1, 2, 11, 12, 13, 14};
    for (std::size_t i = 17; i <= 28; ++i)
        allowed.insert(i);
    for (std::size_t i : differing)
        EXPECT_TRUE(allowed.count(i)) << "byte " << i;
    // Length and report count are little-endian; a report going to the device has direction 0.
    EXPECT_EQ(std::vector<std::uint8_t>(torm.begin() + 3, torm.begin() + 11),
              (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(torm[15], 0);
    // In TORM only ten block bytes follow byte 17, so bytes 27 and 28 stay zero.
    EXPECT_EQ(torm[27], 0);
    EXPECT_EQ(torm[28], 0);
}

TEST(HidReports, UnknownModeAndShortReportAreRefused)
{
    std::vector<std::uint8_t> r(65);
    EXPECT_FALSE(BuildHidCommandReport(0, kInfoBlock, 0, 0, false, r));
    EXPECT_FALSE(BuildHidCommandReport(3, kInfoBlock, 0, 0, false, r));
    // 28 bytes, one short of the 29 the header takes.
    std::vector<std::uint8_t> tooShort(28);
    EXPECT_FALSE(BuildHidCommandReport(kHidModeTorm, kInfoBlock, 0, 0, false, tooShort));
}

TEST(HidReports, DataReportsCarryTheBufferAndPadTheLastOne)
{
    std::vector<std::uint8_t> source(70);
    std::iota(source.begin(), source.end(), std::uint8_t{1});
    std::vector<std::uint8_t> report(65, 0xEE);
    // Each data report carries up to 64 bytes after report ID 0: 70 source bytes give 64, then 6
    // from offset 64, and the unused 58 bytes are zeroed.
    EXPECT_EQ(BuildHidDataReport(source, 0, report), 64u);
    EXPECT_EQ(report[0], 0);
    EXPECT_EQ(report[1], 1);
    EXPECT_EQ(report[64], 64);
    EXPECT_EQ(BuildHidDataReport(source, 64, report), 6u);
    EXPECT_EQ(report[1], 65);
    EXPECT_EQ(report[6], 70);
    EXPECT_EQ(std::count(report.begin() + 7, report.end(), 0), 58);

    // From the device: of the last report only the bytes still missing are taken.
    std::vector<std::uint8_t> target(70, 0);
    std::vector<std::uint8_t> in(65, 0x11);
    in[0] = 0x99;
    // Byte 0 of an input report (0x99 here) is skipped; the second take copies only 70 - 64 = 6
    // bytes, so the target is not overrun.
    EXPECT_EQ(TakeHidDataReport(in, target, 0), 64u);
    EXPECT_EQ(TakeHidDataReport(in, target, 64), 6u);
    EXPECT_EQ(std::count(target.begin(), target.end(), 0x11), 70);
}

TEST(HidReports, MutexNameIsTheLastPathField)
{
    // The name is what follows the last backslash; a path without one is used whole.
    EXPECT_EQ(HidMutexName("\\\\?\\hid#vid_1234&pid_5678#7&1&0#{4d1e}"), "hid#vid_1234&pid_5678#7&1&0#{4d1e}");
    EXPECT_EQ(HidMutexName("hid-without-backslash"), "hid-without-backslash");
}

}  // namespace
