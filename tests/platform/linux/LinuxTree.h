#pragma once
#include <sys/statvfs.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/linux/FakeKernel.h"

namespace lxtest {

using Bytes = std::vector<std::uint8_t>;

// What a block node does: who holds it exclusively, whether a mount holds it, and what SG_IO
// answers. Shared by every descriptor open on the node.
struct BlockState {
    bool mounted = false;
    int exclusive = 0;  // descriptors open with O_EXCL
    int lastFlags = 0;  // of the last open
    std::function<int(void* header, int& err)> sgIo;  // nullptr: ENOTTY
};

// What a usbfs node answers to USBDEVFS_CONTROL: descriptors by wValue (a missing one
// stalls, EPIPE), every transfer it saw, and an errno that fails them all when set.
struct UsbfsState {
    struct Seen {
        std::uint8_t bRequestType, bRequest;
        std::uint16_t wValue, wIndex, wLength;
        std::uint32_t timeout;
    };
    std::map<std::uint16_t, Bytes> descriptors;
    std::vector<Seen> seen;
    int failure = 0;
};

// What a hidraw node does: input reports queued for read (64 bytes, no report id), the
// reports written, the time limits poll was given, revents that override readiness, and
// the ids HIDIOCGRAWINFO answers.
struct HidrawState {
    std::deque<Bytes> input;
    std::vector<Bytes> written;
    std::vector<int> pollTimeouts;
    short revents = 0;
    std::int16_t vendor = 0x3C7A;
    std::int16_t product = static_cast<std::int16_t>(0xE001);
};

struct MadeUpLun {
    std::string block;       // "sdb", "sr0"
    unsigned major = 8, minor = 16;
    bool cdrom = false;
    bool partition = false;  // a partition child <block>1 with minor + 1
    bool medium = true;      // size 0 without
};

struct MadeUpDrive {
    std::string usbName = "1-1";  // its place: bus 1, port 1
    unsigned devnum = 2;
    unsigned host = 2;            // SCSI host number
    std::string serial = "CV00000001";
    unsigned productId = 0x1001;
    std::vector<MadeUpLun> luns;
    int hidraw = -1;              // a HID interface with hidraw<N> when >= 0
    Bytes reportDescriptor;       // its report descriptor
};

// Lays out the kernel's layout in a FakeKernel: a system disk mounted at "/", root hubs, USB
// drives with their mass-storage LUNs (and HID collections), their nodes and mounts.
class LinuxTree {
public:
    explicit LinuxTree(testsupport::FakeKernel& kernel) : _kernel(kernel) {}

    // sda (8:0) with sda1 (8:1) mounted at "/", below an ATA host.
    void systemDisk();
    // Root hub usb<bus> under a PCI controller folder, with `ports` ports.
    void rootHub(unsigned bus, const std::string& controller, unsigned ports);
    // A hub below its parent (usbName "1-1" or "1-1.3"), with `ports` ports.
    void hub(const std::string& usbName, unsigned devnum, unsigned ports);
    // A drive below its hub; returns the state of each LUN's node in LUN order.
    std::vector<std::shared_ptr<BlockState>> drive(const MadeUpDrive& made);
    // A partition <block>1 appears on a LUN's disk (its table was written), with its number.
    void partition(const std::string& block, unsigned major, unsigned minor);
    // The usbfs node of a device and the hidraw node /dev/hidraw<n>.
    std::shared_ptr<UsbfsState> usbfs(unsigned bus, unsigned devnum);
    std::shared_ptr<HidrawState> hidraw(unsigned n);
    // Mounts a block device number at a path, with statvfs figures.
    void mount(unsigned major, unsigned minor, const std::string& point, const struct statvfs& size);
    // Removes every mount of a device number.
    void unmount(const std::string& point);

    // The sysfs folder of a USB device by name.
    std::string usbPath(const std::string& usbName) const;
    // The descriptors blob of a drive: device descriptor, one configuration with the mass-storage
    // interface (two bulk endpoints) and, with a HID interface, its two interrupt endpoints.
    static Bytes descriptors(const MadeUpDrive& made);

private:
    void writeMounts();

    testsupport::FakeKernel& _kernel;
    std::vector<std::pair<std::string, std::string>> _mounts;  // "major:minor", point
    std::vector<std::pair<std::string, std::string>> _paths;   // usb name, folder
};

// statvfs figures for a file system of 4096-byte clusters.
struct statvfs fileSystem(std::uint64_t blocks, std::uint64_t available);

}  // namespace lxtest
