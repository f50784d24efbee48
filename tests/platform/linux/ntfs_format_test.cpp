// The NTFS format on Linux: which programs run, with which arguments, in which order.
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/OsError.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/null/NullPlatform.h"
#include "tests/support/linux/FakeKernel.h"

namespace {

using Argv = std::vector<std::string>;

// Drive E: mounted where the test says.
class OneDrive final : public platform::NullDrives {
public:
    // Only E: has a mount path. Clearing mount makes E: look unmounted.
    std::string mountPath(char letter) override { return letter == 'E' ? mount : ""; }
    std::string mount = "/media/ann/DATA";
};

// Every program run and unmount goes through the fake kernel and is recorded in calls, in order.
// That lets the tests compare both the argument vectors and the sequence.
class NtfsFormat : public ::testing::Test {
protected:
    NtfsFormat()
    {
        // A missing mkfs.ntfs fails to start with ENOENT. Otherwise mkfs.ntfs returns mkfsStatus,
        // a run whose second argument is "unmount" returns unmountStatus, and every other run
        // exits 0.
        kernel.onRun = [this](const Argv& argv, int& err) {
            calls.push_back(argv);
            if (argv[0] == "mkfs.ntfs" && !mkfsInstalled) {
                err = ENOENT;
                return -1;
            }
            err = 0;
            return argv[0] == "mkfs.ntfs" ? mkfsStatus : argv[1] == "unmount" ? unmountStatus : 0;
        };
        // flags is recorded as a decimal string so it can be compared with MNT_DETACH. A nonzero
        // unmountStatus makes this direct unmount fail with EBUSY.
        kernel.onUnmount = [this](const std::string& target, int flags, int& err) {
            calls.push_back({"umount2", target, std::to_string(flags)});
            err = unmountStatus == 0 ? 0 : EBUSY;
            return unmountStatus == 0 ? 0 : -1;
        };
    }
    int format(const std::string& parameters, int& osError)
    {
        // A new desktop is built for each format. Only E: maps to a device, so F: has none.
        platform::linuxhost::LinuxDesktop desktop(kernel, drives,
                                                  [](char l) { return l == 'E' ? std::string("/dev/sdb1") : ""; });
        return desktop.runSystemTool("format", parameters, osError);
    }

    testsupport::FakeKernel kernel;
    OneDrive drives;
    std::vector<Argv> calls;
    bool mkfsInstalled = true;
    int mkfsStatus = 0;
    int unmountStatus = 0;
};

// /Q gives --quick and /A:64K gives a cluster size of 65536. The label keeps its blank and
// semicolon as a single argument. /X and /backup add nothing, and the device comes last.
const Argv kMkfs{"mkfs.ntfs", "--quick", "--cluster-size", "65536", "--label", "MY DATA;rm -rf ~", "--force", "/dev/sdb1"};
const Argv kRemount{"udisksctl", "mount", "--no-user-interaction", "-b", "/dev/sdb1"};
const char* const kParameters = "E: /v:\"MY DATA;rm -rf ~\" /X /Q /A:64K /FS:NTFS /backup";

TEST_F(NtfsFormat, AsRootUnmountsFormatsAndMountsAgainWithTheLabelAsOneArgument)
{
    int osError = -1;
    // With rawIo at its default, the unmount is done directly with MNT_DETACH. After mkfs,
    // udisksctl mounts the device again.
    EXPECT_EQ(format(kParameters, osError), 0);
    EXPECT_EQ(osError, 0);
    const std::vector<Argv> expected{{"umount2", "/media/ann/DATA", std::to_string(MNT_DETACH)}, kMkfs, kRemount};
    EXPECT_EQ(calls, expected);
}

TEST_F(NtfsFormat, AsTheDesktopUserUnmountsThroughUdisks)
{
    // Without raw I/O, udisksctl does the unmount as well as the remount.
    kernel.rawIo = false;
    int osError = 0;
    EXPECT_EQ(format("E: /v:DATA /Q /FS:NTFS", osError), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (Argv{"udisksctl", "unmount", "--no-user-interaction", "-b", "/dev/sdb1"}));
    EXPECT_EQ(calls[1], (Argv{"mkfs.ntfs", "--quick", "--label", "DATA", "--force", "/dev/sdb1"}));
}

TEST_F(NtfsFormat, FailuresAreReportedAndStopTheFormat)
{
    int osError = 0;
    unmountStatus = 1;  // the file system is busy
    // A failed unmount returns 4 and stops the format before mkfs.
    EXPECT_EQ(format(kParameters, osError), 4);
    EXPECT_EQ(calls.size(), 1u) << "nothing may be formatted while it is still mounted";

    unmountStatus = 0;
    calls.clear();
    mkfsStatus = 1;
    // mkfs exiting with 1 also gives 4, after the unmount has run.
    EXPECT_EQ(format(kParameters, osError), 4);

    mkfsInstalled = false;
    // A program that cannot start gives -1, and ENOENT is reported as kFileNotFound.
    EXPECT_EQ(format(kParameters, osError), -1);
    EXPECT_EQ(osError, platform::oserr::kFileNotFound);

    calls.clear();
    EXPECT_EQ(format("F: /FS:NTFS", osError), 4) << "a letter without a device";
    EXPECT_TRUE(calls.empty());
}

TEST_F(NtfsFormat, UnmountedDriveIsFormattedAndLeftUnmounted)
{
    // With no mount path, nothing is unmounted or mounted again. Without /Q, /A and /v, mkfs gets
    // only --force.
    drives.mount.clear();
    int osError = 0;
    EXPECT_EQ(format("E: /FS:NTFS", osError), 0);
    EXPECT_EQ(calls, (std::vector<Argv>{{"mkfs.ntfs", "--force", "/dev/sdb1"}}));
}

TEST_F(NtfsFormat, OtherToolsAndTextsAreRefused)
{
    platform::linuxhost::LinuxDesktop desktop(kernel, drives, [](char) { return std::string("/dev/sdb1"); });
    int osError = 0;
    // A tool other than format is kNotSupported. An unknown file system or an unknown tool text is
    // kInvalidParameter. In every case nothing is run.
    EXPECT_EQ(desktop.runSystemTool("convert", "E: /X /FS:NTFS", osError), -1);
    EXPECT_EQ(osError, platform::oserr::kNotSupported);
    EXPECT_EQ(desktop.runSystemTool("format", "E: /FS:FAT32", osError), -1);
    EXPECT_EQ(osError, platform::oserr::kInvalidParameter);
    EXPECT_EQ(desktop.runSystemTool("sh", "-c reboot", osError), -1);
    EXPECT_EQ(osError, platform::oserr::kInvalidParameter);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
