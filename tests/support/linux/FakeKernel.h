#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"

namespace testsupport {

// What an open device node of the double does. Each call answers as the kernel would for
// that node; the defaults refuse (EINVAL, or never ready).
class FakeNode {
public:
    virtual ~FakeNode() = default;
    virtual long read(std::span<std::uint8_t> buffer, int& err);
    virtual long write(std::span<const std::uint8_t> bytes, int& err);
    virtual int poll(short events, int timeoutMs, short& revents, int& err);
    virtual int ioctl(unsigned long request, void* argument, int& err);
};

// The kernel as the Linux backend sees it, made up in memory: a tree of files, folders and
// symbolic links (sysfs and procfs), device nodes whose descriptors reach FakeNode objects,
// and mounted file systems. Paths are absolute, with no trailing slash. Thread-safe.
//
// `refresh` runs before every call that reads the tree or opens a node, so a double can
// rebuild its tree from what its devices are doing at the moment (a drive that switched
// into HID mode re-enumerates).
class FakeKernel final : public platform::linuxhost::Kernel {
public:
    using NodeFactory = std::function<std::unique_ptr<FakeNode>(int flags, int& err)>;

    // The tree. A file's or link's parent folders exist implicitly.
    void addFile(const std::string& path, std::string content);
    void addLink(const std::string& path, const std::string& target);  // target absolute or relative
    void addDevice(const std::string& path, platform::linuxhost::DeviceNode id, NodeFactory open);
    // Removes every entry at or below the path.
    void removeTree(const std::string& path);
    void clear();
    void setRefresh(std::function<void(FakeKernel&)> refresh);

    // What statvfs answers for a path (a mount point), and what unmount and run do.
    void setFileSystemSize(const std::string& path, const struct statvfs& size);
    std::function<int(const std::string& target, int flags, int& err)> onUnmount;
    std::function<int(const std::vector<std::string>& argv, int& err)> onRun;
    bool rawIo = true;

    // Descriptors open at the moment (tests check that nothing leaks).
    std::size_t openDescriptors() const;

    int open(const std::string& path, int flags, int& err) override;
    void close(int fd) override;
    long read(int fd, std::span<std::uint8_t> buffer, int& err) override;
    long write(int fd, std::span<const std::uint8_t> bytes, int& err) override;
    int poll(int fd, short events, int timeoutMs, short& revents, int& err) override;
    int ioctl(int fd, unsigned long request, void* argument, int& err) override;
    bool deviceOf(const std::string& path, platform::linuxhost::DeviceNode& out, int& err) override;
    bool deviceOf(int fd, platform::linuxhost::DeviceNode& out, int& err) override;
    bool readFile(const std::string& path, std::string& out) override;
    std::vector<std::string> listFolder(const std::string& path) override;
    std::string canonical(const std::string& path) override;
    bool fileSystemSize(const std::string& path, struct statvfs& out, int& err) override;
    int unmount(const std::string& target, int flags, int& err) override;
    int run(const std::vector<std::string>& argv, int& err) override;
    bool rawIoAllowed() override { return rawIo; }

private:
    struct Entry {
        enum class Kind { File, Link, Device } kind = Kind::File;
        std::string content;  // File: its bytes; Link: its target
        platform::linuxhost::DeviceNode id;
        NodeFactory open;
    };
    struct Open {
        std::shared_ptr<FakeNode> node;
        platform::linuxhost::DeviceNode id;
    };
    void refreshTree();
    std::string resolveLocked(const std::string& path, int depth = 0) const;
    std::shared_ptr<FakeNode> nodeOf(int fd, platform::linuxhost::DeviceNode* id = nullptr);

    mutable std::recursive_mutex _mutex;
    std::map<std::string, Entry> _entries;
    std::map<std::string, struct statvfs> _sizes;
    std::map<int, Open> _open;
    int _nextFd = 100;
    std::function<void(FakeKernel&)> _refresh;
    bool _refreshing = false;
};

}  // namespace testsupport
