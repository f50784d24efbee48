/*
 * Builds the drive-letter table from sysfs. Each /sys/block entry that usbLun accepts as a disk or
 * CD-ROM LUN of a USB mass-storage interface becomes a USB unit. The first other block device
 * holding the root mount becomes the system disk. USB units are sorted by place, then LUN, and get
 * letters from D:. StorageUnits caches the table, keyed on the canonical paths of both block
 * listings, and rereads sysfs only when that key changes.
 */
#include "platform/linux/StorageUnits.h"

#include <algorithm>

#include "platform/linux/MountInfo.h"

namespace platform::linuxhost {
namespace {

constexpr const char* kBlockFolder = "/sys/block";
// Disks and their partitions: a partition table written to a disk shows here, not in /sys/block.
constexpr const char* kEveryBlockFolder = "/sys/class/block";
constexpr unsigned kMassStorageClass = 0x08;
constexpr unsigned kScsiDisk = 0;
constexpr unsigned kScsiCdRom = 5;
constexpr char kFirstUsbLetter = 'D';

// The block device's own number and its partitions (children with a `dev` of their own).
bool readBlock(Kernel& kernel, const std::string& name, const std::string& path, StorageUnit& unit)
{
    const auto dev = attribute(kernel, path + "/dev");
    const auto device = dev ? parseDeviceNumber(*dev, true) : std::nullopt;
    if (!device)
        return false;
    unit.block = name;
    unit.path = path;
    unit.device = *device;
    for (const auto& child : kernel.listFolder(path)) {
        // Partitions are the children named with the disk's name as prefix (sdb gives sdb1) that
        // also have a dev attribute; other children fail one of the two tests.
        if (child.rfind(name, 0) != 0 || child == name)
            continue;
        const auto childDev = attribute(kernel, path + "/" + child + "/dev");
        if (const auto number = childDev ? parseDeviceNumber(*childDev, true) : std::nullopt) {
            unit.partitions.push_back(child);
            unit.partitionDevices.push_back(*number);
        }
    }
    return true;
}

// A USB LUN behind /sys/block/<name>: .../<USB interface, class 08>/host<H>/target<..>/<H:C:T:L>/block/<name>.
std::optional<StorageUnit> usbLun(Kernel& kernel, const std::string& name, const std::string& path)
{
    // path ends in .../<H:C:T:L>/block/<name>, so two levels up is the SCSI device folder. Its
    // name gives the LUN, and its type tells a disk (0) from a CD-ROM (5).
    const std::string scsi = parentOf(parentOf(path));
    const auto lun = lunOfScsiFolder(nameOf(scsi));
    const auto type = decimalAttribute(kernel, scsi + "/type");
    if (!lun || !type || (*type != kScsiDisk && *type != kScsiCdRom))
        return std::nullopt;
    if (!belowUsbInterface(kernel, scsi, kMassStorageClass))
        return std::nullopt;
    const std::string usbPath = usbDeviceAbove(kernel, scsi);
    if (usbPath.empty())
        return std::nullopt;
    StorageUnit unit;
    if (!readBlock(kernel, name, path, unit))
        return std::nullopt;
    unit.cdrom = *type == kScsiCdRom;
    unit.lun = *lun;
    unit.vendor = attribute(kernel, scsi + "/vendor").value_or("");
    unit.model = attribute(kernel, scsi + "/model").value_or("");
    unit.revision = attribute(kernel, scsi + "/rev").value_or("");
    unit.usb = readUsbDevice(kernel, usbPath);
    return unit;
}

bool sameDevice(const DeviceNode& a, const DeviceNode& b) { return a.major == b.major && a.minor == b.minor; }

}  // namespace

std::string StorageUnit::nodeFor(const DeviceNode& number) const
{
    // The unit's own number is tried first, so a root file system on the whole disk matches as
    // well as one on a partition.
    if (sameDevice(device, number))
        return node();
    for (std::size_t i = 0; i < partitionDevices.size(); ++i)
        if (sameDevice(partitionDevices[i], number))
            return "/dev/" + partitions[i];
    return {};
}

UsbDeviceInfo readUsbDevice(Kernel& kernel, const std::string& path)
{
    UsbDeviceInfo usb;
    usb.path = path;
    usb.name = nameOf(path);
    if (const auto place = parseUsbName(usb.name))
        usb.place = *place;
    usb.vendorId = hexAttribute(kernel, path + "/idVendor").value_or(0);
    usb.productId = hexAttribute(kernel, path + "/idProduct").value_or(0);
    usb.serial = attribute(kernel, path + "/serial").value_or("");
    return usb;
}

char normalLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        return static_cast<char>(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

const StorageUnit* StorageTable::byLetter(char letter) const
{
    const char l = normalLetter(letter);
    // C: comes only from the system disk, and A: and B: have no unit. D: is usb[0], E: is usb[1],
    // and so on.
    if (l == 'C')
        return system ? &*system : nullptr;
    if (l < kFirstUsbLetter)
        return nullptr;
    const auto index = static_cast<std::size_t>(l - kFirstUsbLetter);
    return index < usb.size() ? &usb[index] : nullptr;
}

bool StorageTable::present(char letter) const
{
    // C: counts as present even when no system disk was found, though byLetter then returns
    // nullptr.
    return normalLetter(letter) == 'C' || byLetter(letter) != nullptr;
}

StorageTable readStorageTable(Kernel& kernel)
{
    StorageTable table;
    std::optional<DeviceNode> root;
    for (const auto& m : currentMounts(kernel))
        if (m.mountPoint == "/")
            root = m.device;
    for (const auto& name : kernel.listFolder(kBlockFolder)) {
        const std::string path = kernel.canonical(std::string(kBlockFolder) + "/" + name);
        if (path.empty())
            continue;
        if (auto unit = usbLun(kernel, name, path)) {
            table.usb.push_back(std::move(*unit));
            continue;
        }
        StorageUnit disk;
        // Only the first non-USB device whose own number or a partition's matches the root is
        // kept; with no "/" mount no system disk is set.
        if (root && !table.system && readBlock(kernel, name, path, disk) && !disk.nodeFor(*root).empty())
            table.system = std::move(disk);
    }
    std::stable_sort(table.usb.begin(), table.usb.end(), [](const StorageUnit& a, const StorageUnit& b) {
        // Places are compared only with <, so two equal places fall through to the LUN, and
        // stable_sort keeps the listing order for full ties.
        if (a.usb.place < b.usb.place || b.usb.place < a.usb.place)
            return a.usb.place < b.usb.place;
        return a.lun < b.lun;
    });
    // D: to Z: is 23 letters; units past that are dropped.
    const std::size_t letters = 'Z' - kFirstUsbLetter + 1;
    if (table.usb.size() > letters)
        table.usb.resize(letters);
    return table;
}

std::vector<std::string> StorageUnits::listingKey()
{
    std::vector<std::string> key;
    for (const char* folder : {kBlockFolder, kEveryBlockFolder})
        for (const auto& name : _kernel.listFolder(folder))
            key.push_back(_kernel.canonical(std::string(folder) + "/" + name));
    return key;
}

std::shared_ptr<const StorageTable> StorageUnits::current()
{
    // The listing is read outside the lock, and a rebuild happens under it, so a second caller
    // with the same listing finds the new table.
    auto key = listingKey();
    std::lock_guard guard(_mutex);
    if (!_table || key != _key) {
        _table = std::make_shared<const StorageTable>(readStorageTable(_kernel));
        _key = std::move(key);
    }
    return _table;
}

std::shared_ptr<const StorageTable> StorageUnits::fresh()
{
    auto key = listingKey();
    // Always rebuilds and replaces the cache, so a later current() with an unchanged listing
    // returns this table.
    auto table = std::make_shared<const StorageTable>(readStorageTable(_kernel));
    std::lock_guard guard(_mutex);
    _table = table;
    _key = std::move(key);
    return table;
}

}  // namespace platform::linuxhost
