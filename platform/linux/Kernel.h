#pragma once
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::linuxhost {

// A device node's identity: its device number and whether it is a block device.
struct DeviceNode {
    unsigned major = 0;
    unsigned minor = 0;
    bool block = false;
};

// Every call the Linux backend makes into the kernel, behind one interface. SystemKernel
// passes each straight to the system; the tests' double serves a synthetic sysfs and procfs
// and routes the device nodes (block devices, hidraw, usbfs) to stand-in drives.
//
// Paths are the system's own absolute paths ("/sys/block", "/proc/self/mountinfo",
// "/dev/sdb", "/dev/bus/usb/001/004"). Failures come back as errno values in `err`; the
// backend maps them to the seam's error codes once, at its edge. Every call is synchronous
// and may be made from any thread.
class Kernel {
public:
    virtual ~Kernel() = default;

    // open(2) with O_CLOEXEC added: a descriptor, or -1 with err set.
    virtual int open(const std::string& path, int flags, int& err) = 0;
    // close(2). -1 is ignored.
    virtual void close(int fd) = 0;
    // read(2) and write(2): the bytes moved, or -1 with err set.
    virtual long read(int fd, std::span<std::uint8_t> buffer, int& err) = 0;
    virtual long write(int fd, std::span<const std::uint8_t> bytes, int& err) = 0;
    // poll(2) on one descriptor: above 0 when ready (revents set), 0 on time-out, -1 with err.
    virtual int poll(int fd, short events, int timeoutMs, short& revents, int& err) = 0;
    // ioctl(2) with a pointer argument (SG_IO, USBDEVFS_CONTROL, HIDIOCGRAWINFO, ...): the
    // call's return value, or -1 with err set.
    virtual int ioctl(int fd, unsigned long request, void* argument, int& err) = 0;

    // The device number behind a path or an open descriptor (stat(2)/fstat(2) st_rdev).
    // false with err set.
    virtual bool deviceOf(const std::string& path, DeviceNode& out, int& err) = 0;
    virtual bool deviceOf(int fd, DeviceNode& out, int& err) = 0;

    // The whole content of a small file (a sysfs attribute, a procfs file), bytes as they
    // are. false when it cannot be read.
    virtual bool readFile(const std::string& path, std::string& out) = 0;
    // Entry names of a folder, sorted, without "." and "..". Empty when it cannot be read.
    virtual std::vector<std::string> listFolder(const std::string& path) = 0;
    // The path with every symbolic link resolved; empty when it does not exist.
    virtual std::string canonical(const std::string& path) = 0;

    // statvfs(3) of a mounted file system's path. false with err set.
    virtual bool fileSystemSize(const std::string& path, struct statvfs& out, int& err) = 0;
    // umount2(2) of a mount point. 0, or -1 with err set.
    virtual int unmount(const std::string& target, int flags, int& err) = 0;
    // Runs a program without a shell (argv[0] searched on PATH) and waits for it: its exit
    // status, or -1 with err set when it could not be started or was killed.
    virtual int run(const std::vector<std::string>& argv, int& err) = 0;

    // Whether the process may send SCSI commands to disks: effective user 0 or CAP_SYS_RAWIO.
    virtual bool rawIoAllowed() = 0;
};

// The real system.
class SystemKernel final : public Kernel {
public:
    int open(const std::string& path, int flags, int& err) override;
    void close(int fd) override;
    long read(int fd, std::span<std::uint8_t> buffer, int& err) override;
    long write(int fd, std::span<const std::uint8_t> bytes, int& err) override;
    int poll(int fd, short events, int timeoutMs, short& revents, int& err) override;
    int ioctl(int fd, unsigned long request, void* argument, int& err) override;
    bool deviceOf(const std::string& path, DeviceNode& out, int& err) override;
    bool deviceOf(int fd, DeviceNode& out, int& err) override;
    bool readFile(const std::string& path, std::string& out) override;
    std::vector<std::string> listFolder(const std::string& path) override;
    std::string canonical(const std::string& path) override;
    bool fileSystemSize(const std::string& path, struct statvfs& out, int& err) override;
    int unmount(const std::string& target, int flags, int& err) override;
    int run(const std::vector<std::string>& argv, int& err) override;
    bool rawIoAllowed() override;
};

}  // namespace platform::linuxhost
