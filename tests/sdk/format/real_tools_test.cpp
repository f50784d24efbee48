// The file systems the formatter writes, checked by the tools other systems use on them:
// sfdisk reads the partition table, fsck.fat checks the volume, mtools reads its label.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/sdk/format/FormatRig.h"
#include "tests/support/FatTools.h"

namespace {

using namespace testsupport;

struct SweepCase {
    std::uint64_t sectors;
    const char* label = "SECURE";
    std::uint32_t unit = 8192;
    std::uint8_t hintByte = 0;
    bool deviceFlag = false;  // FATs cleared by the controller
};

void PrintTo(const SweepCase& c, std::ostream* os)
{
    *os << c.sectors << " sectors, label \"" << c.label << "\", unit " << c.unit << ", hint byte "
        << int(c.hintByte) << (c.deviceFlag ? ", controller clearing" : "");
}

// Partition start and type byte by LUN size.
std::pair<std::uint64_t, std::string> expectedPartition(std::uint64_t sectors)
{
    if (sectors < 32'680)
        return {32, "1"};
    if (sectors < 4'194'304)
        return {8064, "6"};
    return {8064, "c"};
}

// Lines of fsck's report other than its version line, its summary line and its note that
// the FSInfo sector leaves the free cluster count unknown (0xFFFFFFFF, as FAT32 allows).
std::string complaints(const std::string& report)
{
    std::istringstream lines(report);
    std::string line, rest;
    while (std::getline(lines, line)) {
        const bool expected = line.empty() || line.rfind("fsck.fat ", 0) == 0 ||
                              line.find(" clusters") != std::string::npos ||
                              line.rfind("Free cluster summary uninitialized", 0) == 0;
        if (!expected)
            rest += line + "\n";
    }
    return rest;
}

class RealTools : public ::testing::TestWithParam<SweepCase> {};

TEST_P(RealTools, AcceptTheFormattedLun)
{
    const SweepCase c = GetParam();
    FormatRig rig(c.sectors, c.unit, c.hintByte);
    rig.device.deviceFlag = c.deviceFlag;
    ASSERT_EQ(rig.format(c.label), 0);

    const ToolRun table = SfdiskDump(rig.image.path());
    ASSERT_EQ(table.exitCode, 0) << table.output;
    const auto [start, type] = expectedPartition(c.sectors);
    ASSERT_EQ(ValueAfter(table.output, "start="), std::to_string(start)) << table.output;
    ASSERT_EQ(ValueAfter(table.output, "size="), std::to_string(c.sectors - start)) << table.output;
    EXPECT_EQ(ValueAfter(table.output, "type="), type) << table.output;
    EXPECT_NE(table.output.find("bootable"), std::string::npos) << table.output;

    const auto partition = rig.dir / "partition.img";
    rig.image.extract(start, c.sectors - start, partition);
    const ToolRun fsck = FsckFat(partition);
    EXPECT_EQ(fsck.exitCode, 0) << fsck.output;
    EXPECT_EQ(complaints(fsck.output), "") << fsck.output;

    const ToolRun info = Minfo(partition);
    EXPECT_EQ(info.exitCode, 0) << info.output;
    const ToolRun dir = Mdir(partition);
    EXPECT_EQ(dir.exitCode, 0) << dir.output;
    const bool labelled = c.label[0] != '\0' && std::string(c.label).rfind("UNKNOW_X", 0) != 0;
    if (labelled) {
        const std::string shown = std::string(c.label).substr(0, 11);
        EXPECT_NE(dir.output.find("Volume in drive : is " + shown), std::string::npos) << dir.output;
        EXPECT_NE(info.output.find("disk label=\"" + shown), std::string::npos) << info.output;
    } else {
        EXPECT_NE(dir.output.find("Volume in drive : has no label"), std::string::npos) << dir.output;
    }
}

constexpr std::uint64_t kGiB = 2'097'152;  // sectors

INSTANTIATE_TEST_SUITE_P(
    SizeSweep, RealTools,
    ::testing::Values(SweepCase{20'000}, SweepCase{32'679, ""}, SweepCase{32'680, "UNKNOW_X7"},
                      SweepCase{60'000, "PUBLIC"}, SweepCase{100'000, "A LONG LABEL CUT TO 11"},
                      SweepCase{4'194'303}, SweepCase{4'194'304}, SweepCase{kGiB}, SweepCase{16 * kGiB, ""},
                      SweepCase{64 * kGiB}, SweepCase{0xFFFFFFFF}));

// The controller's clearing path, cluster hints and allocation units at their edges: a
// hint of 128 with a large unit (4 202 304 sectors) is the case where the reserved region
// takes the volume below the FAT32 cluster minimum that the first estimate passed.
INSTANTIATE_TEST_SUITE_P(
    LayoutVariants, RealTools,
    ::testing::Values(SweepCase{20'000, "SECURE", 8192, 0, true}, SweepCase{100'000, "SECURE", 8192, 0, true},
                      SweepCase{4'194'304, "SECURE", 8192, 0, true}, SweepCase{4'202'304, "SECURE", 8192, 0x48},
                      SweepCase{4'194'304, "SECURE", 1, 0x48}, SweepCase{8'388'608, "SECURE", 65536, 0x48},
                      SweepCase{70'000'000, "SECURE", 3, 0x48}));

}  // namespace
