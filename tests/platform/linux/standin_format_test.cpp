// The NTFS format of a drive letter over the Linux backend: the file system's own block device
// is unmounted first and handed to mkfs.ntfs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/SmallDrive.h"
#include "tests/support/TempDir.h"
#include "tests/support/linux/LinuxStandIn.h"

namespace {

// Gives the drive's first LUN a partition table with one FAT partition of 4 MiB at sector
// 2048, made by mkfs.fat, as a formatted drive carries it.
void formatFirstLun(emulator::DeviceStore& store, const std::string& serial, const std::string& scratch)
{
    const std::string file = scratch + "/fat.img";
    ASSERT_EQ(std::system(("mkfs.fat -C " + file + " 4096 >/dev/null").c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> fat(std::istreambuf_iterator<char>(in), {});
    std::vector<std::uint8_t> mbr(512, 0);
    std::uint8_t* entry = &mbr[446];
    entry[4] = 0x0C;                                  // FAT32 with LBA
    entry[8] = 0x00, entry[9] = 0x08;                 // first sector 2048
    entry[12] = 0x00, entry[13] = 0x20;               // 8192 sectors
    mbr[510] = 0x55, mbr[511] = 0xAA;
    const auto plugCount = store.get(serial).state.plugCount;
    const auto read = store.withLunBytes(serial, plugCount, 0, emulator::VolumeClaim::Forced,
                                         [&](emulator::LunBytes& lun) {
                                             ASSERT_TRUE(lun.write(0, mbr));
                                             ASSERT_TRUE(lun.write(2048 * 512, fat));
                                         });
    ASSERT_EQ(read, emulator::LunRead::Ok);
}

TEST(LinuxNtfsFormat, FormatsTheMountedPartitionOfTheLetter)
{
    const testsupport::TempDir dir("linux-format");
    testsupport::LinuxStandIn standIn(dir.string(), /*administrator=*/true);
    standIn.store().create(testsupport::SmallDrive(7, "SNFMT1"), true);
    formatFirstLun(standIn.store(), "SNFMT1", dir.string());
    auto& host = standIn.host();
    auto& kernel = standIn.standIn().kernel();

    // The first of the drive's letters that shows a mounted file system.
    char letter = 0;
    std::string mount;
    for (char l = 'D'; l <= 'Z' && !letter; ++l)
        if (!(mount = host.drives().mountPath(l)).empty())
            letter = l;
    ASSERT_NE(letter, 0) << "no letter of the drive is mounted";

    std::vector<std::vector<std::string>> formats;
    const auto passOn = kernel.onRun;
    kernel.onRun = [&](const std::vector<std::string>& argv, int& err) {
        if (argv[0] != "mkfs.ntfs")
            return passOn(argv, err);
        formats.push_back(argv);
        // What mkfs.ntfs finds: nothing may still be mounted from the device.
        return host.drives().mountPath(letter).empty() ? 0 : 1;
    };
    int osError = 0;
    const std::string parameters = std::string(1, letter) + ": /v:DATA /X /Q /A:64K /FS:NTFS /backup";
    EXPECT_EQ(host.desktop().runSystemTool("format", parameters, osError), 0);
    ASSERT_EQ(formats.size(), 1u);
    const std::string node = formats[0].back();
    // The partition holding the file system (the stand-in's LUNs carry a partition table), not
    // the whole disk.
    EXPECT_EQ(node.rfind("/dev/sd", 0), 0u) << node;
    EXPECT_EQ(node.back(), '1') << node;
    EXPECT_EQ(formats[0], (std::vector<std::string>{"mkfs.ntfs", "--quick", "--cluster-size", "65536", "--label",
                                                    "DATA", "--force", node}));
}

}  // namespace
