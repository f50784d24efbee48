// Layout rules: FAT type by size, geometry, cluster and FAT sizes, reserved regions.
#include <gtest/gtest.h>

#include "sdk/format/FatLayout.h"

namespace {

using namespace fat;

TEST(FatLayout, TypeAndHeadsFollowTheLunSize)
{
    struct Row {
        std::uint32_t sectors;
        FatType type;
        std::uint32_t heads;
    };
    for (const Row& row : {Row{20'000, FatType::Fat12, 2}, Row{32'679, FatType::Fat12, 2},
                           Row{32'680, FatType::Fat16, 2}, Row{65'536, FatType::Fat16, 2},
                           Row{65'537, FatType::Fat16, 16}, Row{4'194'303, FatType::Fat16, 16},
                           Row{4'194'304, FatType::Fat32, 16}, Row{0xFFFFFFFF, FatType::Fat32, 16}}) {
        EXPECT_EQ(FatTypeFor(row.sectors), row.type) << row.sectors;
        EXPECT_EQ(GeometryFor(row.sectors).heads, row.heads) << row.sectors;
    }
    EXPECT_EQ(GeometryFor(60'000).cylinders, 937u);
    EXPECT_EQ(GeometryFor(100'000).cylinders, 195u);
}

TEST(FatLayout, Fat12WorkedExample)
{
    const FatLayout l = Fat12Layout(20'000);
    EXPECT_EQ(l.partitionStart, 32u);
    EXPECT_EQ(l.partitionSectors, 19'968u);
    EXPECT_EQ(l.sectorsPerCluster, 8u);
    EXPECT_EQ(l.sectorsPerFat, 8u);
    EXPECT_EQ(l.reservedSectors, 8u);
    EXPECT_EQ(l.rootSectors, 32u);
    EXPECT_EQ(l.firstFat(), 40u);
    EXPECT_EQ(l.secondFat(), 48u);
    EXPECT_EQ(l.rootDirectory(), 56u);
}

TEST(FatLayout, Fat16ClusterFatAndReservedSizes)
{
    struct Row {
        std::uint32_t sectors, cluster, fat, reserved;
    };
    // The FAT grows to 256, 512 or 1024 sectors; reserved + FATs + root end on 32 sectors.
    for (const Row& row : {Row{32'680, 1, 256, 32}, Row{60'000, 1, 256, 32}, Row{100'000, 2, 256, 32},
                           Row{2'097'152, 32, 512, 32}, Row{4'194'303, 64, 512, 32}}) {
        const FatLayout l = Fat16Layout(row.sectors);
        EXPECT_EQ(l.partitionStart, 8064u);
        EXPECT_EQ(l.partitionSectors, row.sectors - 8064);
        EXPECT_EQ(l.sectorsPerCluster, row.cluster) << row.sectors;
        EXPECT_EQ(l.sectorsPerFat, row.fat) << row.sectors;
        EXPECT_EQ(l.reservedSectors, row.reserved) << row.sectors;
        EXPECT_EQ(l.rootSectors, 32u);
    }
}

TEST(FatLayout, ClusterHintFromIdentityByte)
{
    struct Row {
        std::uint8_t byte;
        std::uint32_t hint;
    };
    // High nibble: 0-3 divide by 4, 5-6 by 2, others by 1. Low nibble: base 32, 64, 128 or 16.
    for (const Row& row : {Row{0x00, 4}, Row{0x01, 8}, Row{0x3C, 16}, Row{0x44, 64}, Row{0x45, 16},
                           Row{0x48, 128}, Row{0x51, 16}, Row{0x6D, 64}, Row{0x7A, 32}, Row{0xF8, 128}})
        EXPECT_EQ(ClusterHint(row.byte), row.hint) << int(row.byte);
}

TEST(FatLayout, Fat32Sizes)
{
    struct Row {
        std::uint32_t sectors, hint, unit, cluster, fat, reserved;
    };
    for (const Row& row : {
             Row{4'194'304, 4, 8192, 32, 1024, 6240},
             Row{134'217'728, 4, 8192, 64, 16'384, 64},           // 64 GiB
             Row{0xFFFFFFFF, 4, 8192, 128, 262'112, 64},          // the largest LUN
             Row{4'194'304, 128, 8192, 32, 1024, 6240},           // a hint of 128 halves down to 32
             Row{16'957'384, 4, 8192, 32, 4144, 8192},            // reserved came out 0: one unit more
             Row{4'194'304, 4, 1, 32, 1024, 16},                  // units too small for the boot region
             Row{4'202'304, 128, 8192, 32, 1024, 6240},           // 64 would leave too few clusters
         }) {
        const auto l = Fat32Layout(row.sectors, row.hint, row.unit);
        ASSERT_TRUE(l) << row.sectors;
        EXPECT_EQ(l->sectorsPerCluster, row.cluster) << row.sectors;
        EXPECT_EQ(l->sectorsPerFat, row.fat) << row.sectors;
        EXPECT_EQ(l->reservedSectors, row.reserved) << row.sectors;
        EXPECT_EQ(l->rootSectors, row.cluster);
        // Cluster 3 starts on a unit boundary, and the volume holds enough clusters for FAT32.
        EXPECT_EQ((l->rootDirectory() + l->sectorsPerCluster) % row.unit, 0u) << row.sectors;
        EXPECT_GE((l->partitionSectors - l->reservedSectors - 2 * l->sectorsPerFat) / l->sectorsPerCluster, 65'525u);
    }
}

TEST(FatLayout, Fat32WithoutAUsableUnitHasNoLayout)
{
    EXPECT_FALSE(Fat32Layout(4'194'304, 4, 0));
    EXPECT_FALSE(Fat32Layout(4'194'304, 4, 100'000));  // reserved region beyond the 16-bit field
}

}  // namespace
