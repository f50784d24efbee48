// The NTFS format of a drive letter over the Linux backend: the file system's own block device
// is unmounted first and handed to mkfs.ntfs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SmallDrive.h"
#include "tests/support/TempDir.h"
#include "tests/support/linux/LinuxStandIn.h"

namespace {

TEST(LinuxNtfsFormat, FormatsTheMountedPartitionOfTheLetter)
{
    const testsupport::TempDir dir("linux-format");
    testsupport::LinuxStandIn standIn(dir.string(), /*administrator=*/true);
    standIn.store().create(testsupport::SmallDrive(7, "SNFMT1"), true);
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
