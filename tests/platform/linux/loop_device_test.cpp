// The real kernel under the Linux backend, on a loop device: the exclusive hold, device
// numbers, the mount table and unmounting. Needs root and loop devices; skips without them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

using platform::linuxhost::DeviceNode;
using platform::linuxhost::SystemKernel;

// Runs a program without a shell; its standard output, and whether it ended with 0.
bool runTool(const std::vector<std::string>& argv, std::string* output = nullptr)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 1;
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    if (output)
        *output = out.substr(0, out.find('\n'));
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A loop device over a 32 MiB file carrying ext4, mounted on a folder of the test's own.
class LoopDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "loop devices need root";
        const std::string image = (_dir / "disk.img").string();
        if (!runTool({"truncate", "-s", "32M", image}) || !runTool({"losetup", "-f", "--show", image}, &_device) ||
            _device.empty())
            GTEST_SKIP() << "no loop device can be set up here";
        ASSERT_TRUE(runTool({"mkfs.ext4", "-q", _device}));
        _mount = (_dir / "mnt point").string();  // a blank, as the mount table escapes it
        std::filesystem::create_directory(_mount);
        ASSERT_TRUE(runTool({"mount", _device, _mount}));
        _mounted = true;
    }
    void TearDown() override
    {
        if (_mounted)
            runTool({"umount", _mount});
        if (!_device.empty())
            runTool({"losetup", "-d", _device});
    }

    SystemKernel kernel;
    testsupport::TempDir _dir{"loop"};
    std::string _device;
    std::string _mount;
    bool _mounted = false;
};

TEST_F(LoopDevice, ExclusiveHoldIsRefusedWhileMountedAndGrantedAfterUnmount)
{
    int err = 0;
    EXPECT_EQ(kernel.open(_device, O_RDONLY | O_EXCL | O_NONBLOCK, err), -1);
    EXPECT_EQ(err, EBUSY);

    // The device number by path and by descriptor, and the same one in the mount table.
    DeviceNode byPath, byFd;
    ASSERT_TRUE(kernel.deviceOf(_device, byPath, err));
    EXPECT_TRUE(byPath.block);
    const int shared = kernel.open(_device, O_RDONLY | O_NONBLOCK, err);
    ASSERT_GE(shared, 0) << err;
    ASSERT_TRUE(kernel.deviceOf(shared, byFd, err));
    kernel.close(shared);
    EXPECT_EQ(byFd.major, byPath.major);
    EXPECT_EQ(byFd.minor, byPath.minor);
    std::string table;
    ASSERT_TRUE(kernel.readFile("/proc/self/mountinfo", table));
    const std::string number = std::to_string(byPath.major) + ":" + std::to_string(byPath.minor);
    const std::string escaped = _mount.substr(0, _mount.rfind(' ')) + "\\040point";
    EXPECT_NE(table.find(" " + number + " / " + escaped + " "), std::string::npos) << table;

    struct statvfs size {};
    ASSERT_TRUE(kernel.fileSystemSize(_mount, size, err));
    EXPECT_GT(size.f_blocks, 0u);

    ASSERT_EQ(kernel.unmount(_mount, 0, err), 0) << err;
    _mounted = false;
    const int held = kernel.open(_device, O_RDONLY | O_EXCL | O_NONBLOCK, err);
    ASSERT_GE(held, 0) << err;
    EXPECT_EQ(kernel.open(_device, O_RDONLY | O_EXCL | O_NONBLOCK, err), -1) << "two exclusive holders";
    EXPECT_EQ(err, EBUSY);
    kernel.close(held);
}

TEST_F(LoopDevice, UnmountOfABusyFileSystemFailsUnlessDetached)
{
    int err = 0;
    const std::string inside = _mount + "/open-file";
    const int fd = ::open(inside.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(kernel.unmount(_mount, 0, err), -1);
    EXPECT_EQ(err, EBUSY);
    EXPECT_EQ(kernel.unmount(_mount, MNT_DETACH, err), 0) << err;
    _mounted = false;
    ::close(fd);
}

TEST(SystemKernel, RunsProgramsWithoutShellAndReportsTheirStatus)
{
    SystemKernel kernel;
    int err = 0;
    EXPECT_EQ(kernel.run({"true"}, err), 0);
    EXPECT_EQ(kernel.run({"sh", "-c", "exit 3"}, err), 3);
    // One argument stays one argument: no shell reads it.
    EXPECT_EQ(kernel.run({"test", "a; exit 0", "=", "a"}, err), 1);
    EXPECT_EQ(kernel.run({"no-such-program-here"}, err), -1);
    EXPECT_EQ(err, ENOENT);
}

}  // namespace
