/*
 * Builds a fake Linux device tree inside FakeKernel for tests. It adds sysfs files and links for
 * root hubs, hubs, storage drives with SCSI LUNs and partitions, and HID interfaces, plus /dev
 * nodes whose behaviour comes from shared state objects the tests hold. Each node keeps a
 * shared_ptr to its state, so a test can read recorded calls and change answers after a node is
 * opened. A parent must be added before its children, because child paths are built by looking up
 * the parent's name in _paths. mount and unmount rewrite /proc/self/mountinfo in full after each
 * change.
 */
#include "tests/platform/linux/LinuxTree.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lxtest {
namespace {

using platform::linuxhost::DeviceNode;
using testsupport::FakeKernel;
using testsupport::FakeNode;

constexpr unsigned kVendor = 0x3C7A;

// Four lowercase hex digits, as in sysfs idVendor and idProduct files; for example 0x3C7A becomes
// "3c7a".
std::string hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", v);
    return text;
}

// Formats a device number as "major:minor", the form sysfs dev files and mountinfo use.
std::string devText(unsigned major, unsigned minor) { return std::to_string(major) + ":" + std::to_string(minor); }

class BlockNode final : public FakeNode {
public:
    // The shared counter tracks live exclusive opens. The destructor decrements it, so closing the
    // node lets the next O_EXCL open succeed.
    BlockNode(std::shared_ptr<BlockState> state, bool exclusive) : _state(std::move(state)), _exclusive(exclusive)
    {
        if (_exclusive)
            ++_state->exclusive;
    }
    ~BlockNode() override
    {
        if (_exclusive)
            --_state->exclusive;
    }
    int ioctl(unsigned long, void* argument, int& err) override
    {
        // Without an sgIo handler, the call falls back to FakeNode's default, with the request
        // passed as 0.
        if (!_state->sgIo)
            return FakeNode::ioctl(0, argument, err);
        return _state->sgIo(argument, err);
    }

private:
    std::shared_ptr<BlockState> _state;
    bool _exclusive;
};

class UsbfsNode final : public FakeNode {
public:
    explicit UsbfsNode(std::shared_ptr<UsbfsState> state) : _state(std::move(state)) {}
    int ioctl(unsigned long request, void* argument, int& err) override
    {
        // Only control transfers are faked; any other request goes to the default.
        if (request != USBDEVFS_CONTROL)
            return FakeNode::ioctl(request, argument, err);
        auto* t = static_cast<usbdevfs_ctrltransfer*>(argument);
        // Every transfer is recorded before the failure check, so failed attempts appear in seen
        // as well.
        _state->seen.push_back({t->bRequestType, t->bRequest, t->wValue, t->wIndex, t->wLength, t->timeout});
        if (_state->failure != 0) {
            err = _state->failure;
            return -1;
        }
        // Descriptors are looked up by wValue alone. An unknown one fails with EPIPE.
        auto it = _state->descriptors.find(t->wValue);
        if (it == _state->descriptors.end()) {
            err = EPIPE;
            return -1;
        }
        // At most wLength bytes are copied. For example, an 18-byte descriptor asked for with
        // wLength 9 returns 9.
        const std::size_t n = std::min<std::size_t>(it->second.size(), t->wLength);
        std::memcpy(t->data, it->second.data(), n);
        return static_cast<int>(n);
    }

private:
    std::shared_ptr<UsbfsState> _state;
};

class HidrawNode final : public FakeNode {
public:
    explicit HidrawNode(std::shared_ptr<HidrawState> state) : _state(std::move(state)) {}
    long read(std::span<std::uint8_t> buffer, int& err) override
    {
        // An empty input queue fails with EAGAIN, as a non-blocking read does.
        if (_state->input.empty()) {
            err = EAGAIN;
            return -1;
        }
        const Bytes report = _state->input.front();
        _state->input.pop_front();
        // A report longer than the buffer is cut short, and its remaining bytes are lost because
        // it has already been popped.
        const std::size_t n = std::min(buffer.size(), report.size());
        std::copy_n(report.begin(), n, buffer.begin());
        return static_cast<long>(n);
    }
    long write(std::span<const std::uint8_t> bytes, int&) override
    {
        // Every write is recorded and reported as fully written.
        _state->written.emplace_back(bytes.begin(), bytes.end());
        return static_cast<long>(bytes.size());
    }
    int poll(short events, int timeoutMs, short& revents, int&) override
    {
        // Each poll timeout is recorded so tests can check the waits that were asked for.
        _state->pollTimeouts.push_back(timeoutMs);
        revents = _state->revents;
        // A nonzero revents set in the state overrides everything. Otherwise POLLOUT is always
        // ready, POLLIN is ready only while input is queued, and both are masked by the requested
        // events.
        if (revents == 0)
            revents = static_cast<short>(events & (POLLOUT | (_state->input.empty() ? 0 : POLLIN)));
        return revents != 0 ? 1 : 0;
    }
    int ioctl(unsigned long request, void* argument, int& err) override
    {
        if (request != HIDIOCGRAWINFO)
            return FakeNode::ioctl(request, argument, err);
        auto* info = static_cast<hidraw_devinfo*>(argument);
        info->bustype = 3;
        info->vendor = _state->vendor;
        info->product = _state->product;
        return 0;
    }

private:
    std::shared_ptr<HidrawState> _state;
};

}  // namespace

std::shared_ptr<UsbfsState> LinuxTree::usbfs(unsigned bus, unsigned devnum)
{
    auto state = std::make_shared<UsbfsState>();
    char path[40];
    // usbfs paths use three-digit bus and device numbers, for example bus 1, devnum 5 gives
    // /dev/bus/usb/001/005.
    std::snprintf(path, sizeof path, "/dev/bus/usb/%03u/%03u", bus, devnum);
    // The node's minor number is devnum minus one.
    _kernel.addDevice(path, DeviceNode{189, devnum - 1, false},
                      [state](int, int&) { return std::make_unique<UsbfsNode>(state); });
    return state;
}

std::shared_ptr<HidrawState> LinuxTree::hidraw(unsigned n)
{
    auto state = std::make_shared<HidrawState>();
    _kernel.addDevice("/dev/hidraw" + std::to_string(n), DeviceNode{240, n, false},
                      [state](int, int&) { return std::make_unique<HidrawNode>(state); });
    return state;
}

struct statvfs fileSystem(std::uint64_t blocks, std::uint64_t available)
{
    struct statvfs s {};
    // Blocks are 4096 bytes. The system disk's 26,214,400 blocks come to 100 GiB, with half of
    // that free.
    s.f_bsize = 4096;
    s.f_frsize = 4096;
    s.f_blocks = blocks;
    s.f_bfree = available;
    s.f_bavail = available;
    return s;
}

std::string LinuxTree::usbPath(const std::string& usbName) const
{
    // A linear search that returns the first match. An unknown name gives an empty string, so a
    // path built from it starts at "/".
    for (const auto& [name, path] : _paths)
        if (name == usbName)
            return path;
    return {};
}

void LinuxTree::systemDisk()
{
    const std::string disk = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
    _kernel.addFile(disk + "/type", "0\n");
    _kernel.addFile(disk + "/block/sda/dev", "8:0\n");
    _kernel.addFile(disk + "/block/sda/size", "1000000\n");
    _kernel.addFile(disk + "/block/sda/sda1/dev", "8:1\n");
    _kernel.addLink("/sys/block/sda", "../devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    // /dev/sda exists but every open fails with EACCES.
    _kernel.addDevice("/dev/sda", DeviceNode{8, 0, true}, [](int, int& err) -> std::unique_ptr<FakeNode> {
        err = EACCES;
        return nullptr;
    });
    // The partition sda1 (8:1) is mounted as the root file system.
    mount(8, 1, "/", fileSystem(26'214'400, 13'107'200));
}

void LinuxTree::rootHub(unsigned bus, const std::string& controller, unsigned ports)
{
    const std::string name = "usb" + std::to_string(bus);
    const std::string path = "/sys/devices/pci0000:00/" + controller + "/" + name;
    _kernel.addFile(path + "/idVendor", "1d6b\n");
    _kernel.addFile(path + "/idProduct", "0002\n");
    _kernel.addFile(path + "/busnum", std::to_string(bus) + "\n");
    _kernel.addFile(path + "/devnum", "1\n");
    _kernel.addFile(path + "/bDeviceClass", "09\n");
    _kernel.addFile(path + "/maxchild", std::to_string(ports) + "\n");
    _kernel.addLink("/sys/bus/usb/devices/" + name, path);
    // Recording the name lets hubs and drives placed behind this root hub find its path.
    _paths.emplace_back(name, path);
}

void LinuxTree::hub(const std::string& usbName, unsigned devnum, unsigned ports)
{
    // For usbName "1-2.3" the bus is "1" and the parent is "1-2". For "1-2", which has no dot, the
    // parent is the root hub "usb1".
    const auto dash = usbName.find('-');
    const auto dot = usbName.rfind('.');
    const std::string bus = usbName.substr(0, dash);
    const std::string parent = dot == std::string::npos ? "usb" + bus : usbName.substr(0, dot);
    const std::string path = usbPath(parent) + "/" + usbName;
    _kernel.addFile(path + "/idVendor", hex4(kVendor) + "\n");
    _kernel.addFile(path + "/idProduct", "0100\n");
    _kernel.addFile(path + "/busnum", bus + "\n");
    _kernel.addFile(path + "/devnum", std::to_string(devnum) + "\n");
    _kernel.addFile(path + "/bDeviceClass", "09\n");
    _kernel.addFile(path + "/maxchild", std::to_string(ports) + "\n");
    const Bytes device{18, 1, 0x00, 0x02, 9, 0, 1, 64, 0x7A, 0x3C, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 1};
    const Bytes config{9, 2, 25, 0, 1, 1, 0, 0xE0, 0, 9, 4, 0, 0, 1, 9, 0, 0, 0, 7, 5, 0x81, 3, 1, 0, 12};
    // The descriptors file holds the device descriptor followed directly by the configuration
    // block.
    std::string blob(device.begin(), device.end());
    blob.append(config.begin(), config.end());
    _kernel.addFile(path + "/descriptors", blob);
    _kernel.addLink("/sys/bus/usb/devices/" + usbName, path);
    _paths.emplace_back(usbName, path);
}

Bytes LinuxTree::descriptors(const MadeUpDrive& made)
{
    // The product id is stored low byte first.
    Bytes d{18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x7A, 0x3C,
            static_cast<std::uint8_t>(made.productId), static_cast<std::uint8_t>(made.productId >> 8),
            0x00, 0x01, 1, 2, 3, 1};
    const bool hid = made.hidraw >= 0;
    // The config, storage and HID blocks are 9, 23 and 23 bytes long, so the total is 32 without
    // HID and 55 with it.
    const std::uint8_t total = hid ? 55 : 32;
    const Bytes config{9, 2, total, 0, static_cast<std::uint8_t>(hid ? 2 : 1), 1, 0, 0x80, 50};
    const Bytes storage{9, 4, 0, 0, 2, 8, 6, 0x50, 0, 7, 5, 0x81, 2, 0, 2, 0, 7, 5, 0x02, 2, 0, 2, 0};
    const Bytes hidInterface{9, 4, 1, 0, 2, 3, 0, 0, 0, 7, 5, 0x83, 3, 64, 0, 1, 7, 5, 0x04, 3, 64, 0, 1};
    d.insert(d.end(), config.begin(), config.end());
    d.insert(d.end(), storage.begin(), storage.end());
    if (hid)
        d.insert(d.end(), hidInterface.begin(), hidInterface.end());
    return d;
}

std::vector<std::shared_ptr<BlockState>> LinuxTree::drive(const MadeUpDrive& made)
{
    // The parent is derived the same way as in hub(), so the drive's parent hub must already be
    // registered.
    const auto dot = made.usbName.rfind('.');
    const std::string bus = made.usbName.substr(0, made.usbName.find('-'));
    const std::string parent = dot == std::string::npos ? "usb" + bus : made.usbName.substr(0, dot);
    const std::string path = usbPath(parent) + "/" + made.usbName;
    _kernel.addFile(path + "/idVendor", hex4(kVendor) + "\n");
    _kernel.addFile(path + "/idProduct", hex4(made.productId) + "\n");
    _kernel.addFile(path + "/bcdDevice", "0100\n");
    _kernel.addFile(path + "/busnum", bus + "\n");
    _kernel.addFile(path + "/devnum", std::to_string(made.devnum) + "\n");
    _kernel.addFile(path + "/bDeviceClass", "00\n");
    _kernel.addFile(path + "/bConfigurationValue", "1\n");
    _kernel.addFile(path + "/serial", made.serial + "\n");
    const Bytes blob = descriptors(made);
    _kernel.addFile(path + "/descriptors", std::string(blob.begin(), blob.end()));
    _kernel.addLink("/sys/bus/usb/devices/" + made.usbName, path);
    _paths.emplace_back(made.usbName, path);

    // The storage interface folder is named "<usbName>:1.0".
    const std::string storage = path + "/" + made.usbName + ":1.0";
    _kernel.addFile(storage + "/bInterfaceClass", "08\n");
    _kernel.addFile(storage + "/bInterfaceNumber", "00\n");
    std::vector<std::shared_ptr<BlockState>> states;
    for (std::size_t lun = 0; lun < made.luns.size(); ++lun) {
        const MadeUpLun& l = made.luns[lun];
        const std::string h = std::to_string(made.host);
        // Each LUN gets a SCSI path of host<h>/target<h>:0:0/<h>:0:0:<lun>, where h is the drive's
        // host number.
        const std::string scsi = storage + "/host" + h + "/target" + h + ":0:0/" + h + ":0:0:" + std::to_string(lun);
        // The SCSI type is 5 for a CD LUN and 0 for a disk.
        _kernel.addFile(scsi + "/type", l.cdrom ? "5\n" : "0\n");
        _kernel.addFile(scsi + "/vendor", "Corvane \n");
        _kernel.addFile(scsi + "/model", l.cdrom ? "Secure CD       \n" : "Secure Drive    \n");
        _kernel.addFile(scsi + "/rev", "1.00\n");
        const std::string block = scsi + "/block/" + l.block;
        _kernel.addFile(block + "/dev", devText(l.major, l.minor) + "\n");
        // A LUN without a medium reports a size of 0.
        _kernel.addFile(block + "/size", l.medium ? "65536\n" : "0\n");
        _kernel.addLink("/sys/block/" + l.block, block);
        _kernel.addLink("/sys/class/block/" + l.block, block);
        auto state = std::make_shared<BlockState>();
        // Each open records its flags. An O_EXCL open fails with EBUSY while the LUN is mounted or
        // another exclusive open is live. Opens without O_EXCL always succeed.
        auto open = [state](int flags, int& err) -> std::unique_ptr<FakeNode> {
            const bool exclusive = (flags & O_EXCL) != 0;
            state->lastFlags = flags;
            if (exclusive && (state->mounted || state->exclusive > 0)) {
                err = EBUSY;
                return nullptr;
            }
            return std::make_unique<BlockNode>(state, exclusive);
        };
        _kernel.addDevice("/dev/" + l.block, DeviceNode{l.major, l.minor, true}, open);
        // A LUN's partition takes the next minor number.
        if (l.partition)
            partition(l.block, l.major, l.minor + 1);
        states.push_back(state);
    }

    // A negative hidraw number means the drive has no HID interface.
    if (made.hidraw >= 0) {
        const std::string n = std::to_string(made.hidraw);
        const std::string hidInterface = path + "/" + made.usbName + ":1.1";
        _kernel.addFile(hidInterface + "/bInterfaceClass", "03\n");
        _kernel.addFile(hidInterface + "/bInterfaceNumber", "01\n");
        char folder[32];
        // For example, productId 0xEEC1 and hidraw 0 give "0003:3C7A:EEC1.0001", with uppercase
        // hex and the number counted from one.
        std::snprintf(folder, sizeof folder, "0003:3C7A:%04X.%04X", made.productId, made.hidraw + 1);
        const std::string hidFolder = hidInterface + "/" + folder;
        _kernel.addFile(hidFolder + "/report_descriptor",
                        std::string(made.reportDescriptor.begin(), made.reportDescriptor.end()));
        // Major 240 matches the /dev node that hidraw() creates.
        _kernel.addFile(hidFolder + "/hidraw/hidraw" + n + "/dev", "240:" + n + "\n");
        _kernel.addLink("/sys/class/hidraw/hidraw" + n, hidFolder + "/hidraw/hidraw" + n);
    }
    return states;
}

void LinuxTree::partition(const std::string& block, unsigned major, unsigned minor)
{
    // canonical resolves the /sys/block link to the real disk folder, so that link must exist
    // before this is called.
    const std::string disk = _kernel.canonical("/sys/block/" + block);
    const std::string name = block + "1";
    _kernel.addFile(disk + "/" + name + "/dev", devText(major, minor) + "\n");
    _kernel.addFile(disk + "/" + name + "/partition", "1\n");
    _kernel.addLink("/sys/class/block/" + name, disk + "/" + name);
    // Partition nodes are plain FakeNodes with no recorded state.
    _kernel.addDevice("/dev/" + name, DeviceNode{major, minor, true}, [](int, int&) {
        return std::make_unique<FakeNode>();
    });
}

void LinuxTree::mount(unsigned major, unsigned minor, const std::string& point, const struct statvfs& size)
{
    // Mounts are appended in order, and the same device can be listed more than once.
    _mounts.emplace_back(devText(major, minor), point);
    _kernel.setFileSystemSize(point, size);
    writeMounts();
}

void LinuxTree::unmount(const std::string& point)
{
    // Every entry with this mount point is removed.
    std::erase_if(_mounts, [&](const auto& m) { return m.second == point; });
    writeMounts();
}

void LinuxTree::writeMounts()
{
    std::string text;
    // Mount ids start at 20 and go up by one per entry.
    int id = 20;
    for (const auto& [dev, point] : _mounts) {
        // The mount point escaped as the kernel does: blanks, tabs, newlines and backslashes.
        std::string escaped;
        for (char c : point) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
                char octal[8];
                // For example, a blank becomes "\040".
                std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned char>(c));
                escaped += octal;
            } else {
                escaped += c;
            }
        }
        // Every entry gets the same fixed options and a vfat file system.
        text += std::to_string(id) + " 1 " + dev + " / " + escaped + " rw,relatime shared:1 - vfat /dev/x rw\n";
        ++id;
    }
    // The mountinfo file is replaced as a whole each time.
    _kernel.addFile("/proc/self/mountinfo", text);
}

}  // namespace lxtest
