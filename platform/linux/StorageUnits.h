#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/Kernel.h"
#include "platform/linux/Sysfs.h"

namespace platform::linuxhost {

// The USB device a LUN or HID collection belongs to.
struct UsbDeviceInfo {
    std::string path;  // canonical sysfs folder
    std::string name;  // "1-4.2"
    UsbPlace place;
    unsigned vendorId = 0;
    unsigned productId = 0;
    std::string serial;  // empty when the device has none
};

// The USB device at a sysfs folder: its name, place, ids and serial.
UsbDeviceInfo readUsbDevice(Kernel& kernel, const std::string& path);

// A block device the drive letters can show: the system disk, or one LUN of a USB
// mass-storage device (a disk or a CD-ROM).
struct StorageUnit {
    std::string block;  // "sdb", "sr0"; the node is /dev/<block>
    std::string path;   // canonical sysfs folder of the block device
    DeviceNode device;
    std::vector<std::string> partitions;  // "sdb1", ...
    std::vector<DeviceNode> partitionDevices;
    bool cdrom = false;
    unsigned lun = 0;
    std::string vendor, model, revision;  // inquiry texts from sysfs, trimmed
    UsbDeviceInfo usb;                    // empty for the system disk

    std::string node() const { return "/dev/" + block; }
    // The node of the unit itself or of its partition with that device number; empty when
    // the number is neither's.
    std::string nodeFor(const DeviceNode& number) const;
};

// The drive letters: C: is the system disk (the block device holding the root file system;
// it may be unknown), D: onward one letter per USB LUN in a stable order (bus, port path
// compared numerically, LUN), up to Z:.
struct StorageTable {
    std::optional<StorageUnit> system;
    std::vector<StorageUnit> usb;

    // The unit of a letter; nullptr for C: without a known disk and for letters not present.
    const StorageUnit* byLetter(char letter) const;
    bool present(char letter) const;
};

// Builds the table from sysfs and mountinfo.
StorageTable readStorageTable(Kernel& kernel);

// The table kept between calls while the block device listings (/sys/block, and
// /sys/class/block with the partitions too: names and where they lead) stay the same, so
// asking for every letter in turn reads sysfs once. Thread-safe.
class StorageUnits {
public:
    explicit StorageUnits(Kernel& kernel) : _kernel(kernel) {}
    // The table, rebuilt when the listing changed.
    std::shared_ptr<const StorageTable> current();
    // The table read afresh (for callers that hand on identities a re-enumeration may change).
    std::shared_ptr<const StorageTable> fresh();

private:
    std::vector<std::string> listingKey();

    Kernel& _kernel;
    std::mutex _mutex;
    std::vector<std::string> _key;
    std::shared_ptr<const StorageTable> _table;
};

// Letter folding: 'e' → 'E'; anything else than a letter → 0.
char normalLetter(char letter);

}  // namespace platform::linuxhost
