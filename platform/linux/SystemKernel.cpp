/*
 * SystemKernel carries out the Kernel calls on the running system through POSIX and Linux calls.
 * Most calls report errno through an err out-parameter, set to 0 on success, instead of throwing.
 * open, read, write and ioctl repeat a call cut short by a signal (EINTR), and run's waitpid does
 * too.
 */
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/Kernel.h"

extern char** environ;

namespace platform::linuxhost {
namespace {

DeviceNode nodeOf(const struct stat& st)
{
    // Major and minor come from st_rdev, the device the node stands for; block is set only for
    // block devices.
    return DeviceNode{major(st.st_rdev), minor(st.st_rdev), S_ISBLK(st.st_mode)};
}

}  // namespace

int SystemKernel::open(const std::string& path, int flags, int& err)
{
    int fd;
    do {
        // O_CLOEXEC is added to every open so descriptors do not pass into programs started by
        // run.
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    err = fd < 0 ? errno : 0;
    return fd;
}

void SystemKernel::close(int fd)
{
    // Negative descriptors are ignored, so a failed open's -1 can be passed here.
    if (fd >= 0)
        ::close(fd);
}

long SystemKernel::read(int fd, std::span<std::uint8_t> buffer, int& err)
{
    ssize_t got;
    do {
        got = ::read(fd, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    err = got < 0 ? errno : 0;
    return static_cast<long>(got);
}

long SystemKernel::write(int fd, std::span<const std::uint8_t> bytes, int& err)
{
    ssize_t put;
    do {
        put = ::write(fd, bytes.data(), bytes.size());
    } while (put < 0 && errno == EINTR);
    err = put < 0 ? errno : 0;
    return static_cast<long>(put);
}

int SystemKernel::poll(int fd, short events, int timeoutMs, short& revents, int& err)
{
    struct pollfd p {};
    p.fd = fd;
    p.events = events;
    // No EINTR retry here: an interrupted wait returns -1 with err EINTR. revents stays 0 unless
    // something became ready.
    const int ready = ::poll(&p, 1, timeoutMs);
    err = ready < 0 ? errno : 0;
    revents = ready > 0 ? p.revents : 0;
    return ready;
}

int SystemKernel::ioctl(int fd, unsigned long request, void* argument, int& err)
{
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    err = result < 0 ? errno : 0;
    return result;
}

bool SystemKernel::deviceOf(const std::string& path, DeviceNode& out, int& err)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return false;
    }
    out = nodeOf(st);
    err = 0;
    return true;
}

bool SystemKernel::deviceOf(int fd, DeviceNode& out, int& err)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        return false;
    }
    out = nodeOf(st);
    err = 0;
    return true;
}

bool SystemKernel::readFile(const std::string& path, std::string& out)
{
    // sysfs and procfs files report no size: read until the end.
    std::ifstream in(path, std::ios::binary);
    // A failure leaves out untouched; an empty file gives true and an empty string.
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return false;
    out = content.str();
    return true;
}

std::vector<std::string> SystemKernel::listFolder(const std::string& path)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing or unreadable folder, or an error midway, ends the listing without failing; the
    // names gathered are sorted for a stable order.
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string SystemKernel::canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    // Resolves symlinks and dot parts; a path that cannot be resolved gives an empty string.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

bool SystemKernel::fileSystemSize(const std::string& path, struct statvfs& out, int& err)
{
    if (::statvfs(path.c_str(), &out) != 0) {
        err = errno;
        return false;
    }
    err = 0;
    return true;
}

int SystemKernel::unmount(const std::string& target, int flags, int& err)
{
    const int result = ::umount2(target.c_str(), flags);
    err = result < 0 ? errno : 0;
    return result;
}

int SystemKernel::run(const std::vector<std::string>& argv, int& err)
{
    if (argv.empty()) {
        err = EINVAL;
        return -1;
    }
    // The strings in argv outlive args, so the borrowed c_str pointers stay valid through the
    // spawn.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], the child inherits this environment, and its error
    // comes back as the return value, not errno.
    err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (err != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            err = errno;
            return -1;
        }
    }
    // A child ended by a signal has no exit code and is reported as -1 with EINTR.
    if (!WIFEXITED(status)) {
        err = EINTR;
        return -1;
    }
    return WEXITSTATUS(status);
}

bool SystemKernel::rawIoAllowed()
{
    if (::geteuid() == 0)
        return true;
    // The effective capability set, read without libcap.
    struct __user_cap_header_struct header {};
    // Version 3 fills two 32-bit words per set, so CAP_SYS_RAWIO / 32 picks the word and % 32 the
    // bit; pid 0 means this process.
    struct __user_cap_data_struct data[2] {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return (data[CAP_SYS_RAWIO / 32].effective & (1u << (CAP_SYS_RAWIO % 32))) != 0;
}

}  // namespace platform::linuxhost
