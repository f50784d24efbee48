/*
 * Writes into a FakeKernel the sysfs files and links, the /dev nodes and /proc/self/mountinfo that
 * a Linux host would show for a layout. writeTree first lays down a fixed system disk sda with one
 * partition and two root hubs on separate controllers. Each laid-out drive then becomes USB device
 * 1-<port> under the first hub, with a mass-storage interface whose SCSI host, target and LUN
 * folders hold the block devices. Drives with a hidraw index also get a HID interface. Block nodes
 * open through a BlockNode target naming the drive incarnation and LUN, while usbfs and hidraw
 * nodes share the StandInDevices object.
 */
#include "tests/support/linux/StandInTree.h"

#include <cstdio>

#include "emulator/InquiryData.h"
#include "emulator/UsbIdentity.h"
#include "tests/support/linux/BlockNode.h"
#include "tests/support/linux/HidrawNode.h"
#include "tests/support/linux/UsbfsNode.h"

namespace testsupport {
namespace {

using platform::linuxhost::DeviceNode;

constexpr const char* kPci = "/sys/devices/pci0000:00";
constexpr const char* kSataDisk = "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
constexpr const char* kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";
constexpr const char* kUsb2 = "/sys/devices/pci0000:00/0000:00:14.1/usb2";
constexpr unsigned kUsbDeviceMajor = 189;
constexpr unsigned kHidrawMajor = 240;
constexpr std::uint64_t kSystemDiskSectors = 500'118'192;  // some 256 GB
constexpr std::uint32_t kSystemPartitionStart = 2048;

// Masks to 16 bits and pads to four digits. Upper case is used for the HID folder and HID_ID,
// lower case for the usb attributes.
std::string hex4(unsigned value, bool upper = false)
{
    char text[8];
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", value & 0xFFFF);
    return text;
}

// Unpadded lower-case hex, as the uevent PRODUCT line shows it: 0x0abc is written as "abc".
std::string hexPlain(unsigned value)
{
    char text[12];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

std::string hex2(unsigned value)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value & 0xFF);
    return text;
}

// Zero-pads to three digits for the usbfs path and BUSNUM/DEVNUM: bus 1 becomes "001".
std::string three(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03u", value);
    return text;
}

std::string line(const std::string& text) { return text + "\n"; }
std::string number(const DeviceNode& id) { return std::to_string(id.major) + ":" + std::to_string(id.minor); }

// The kernel's device links for a node: /sys/dev/<block|char>/<major:minor> and its class link.
void linkDevice(FakeKernel& k, const std::string& folder, const DeviceNode& id)
{
    // A lookup by major:minor thus reaches the folder whose dev file holds that same number.
    k.addLink(std::string("/sys/dev/") + (id.block ? "block/" : "char/") + number(id), folder);
}

// A block device folder: the whole LUN or a partition of it, and its node.
void addBlock(FakeKernel& k, const std::string& folder, const std::string& name, const DeviceNode& id,
              std::uint64_t sectors, bool removable, bool readOnly, const char* type, const FakeKernel::NodeFactory& open)
{
    // Every block folder gets dev, size, ro and uevent. Only whole disks (type "disk") get
    // removable and a /sys/block entry, since partitions appear only inside their disk's folder.
    k.addFile(folder + "/dev", line(number(id)));
    k.addFile(folder + "/size", line(std::to_string(sectors)));
    k.addFile(folder + "/ro", readOnly ? "1\n" : "0\n");
    k.addFile(folder + "/uevent", "MAJOR=" + std::to_string(id.major) + "\nMINOR=" + std::to_string(id.minor) +
                                      "\nDEVNAME=" + name + "\nDEVTYPE=" + type + "\n");
    if (std::string(type) == "disk")
        k.addFile(folder + "/removable", removable ? "1\n" : "0\n");
    k.addLink(folder + "/subsystem", "/sys/class/block");
    k.addLink("/sys/class/block/" + name, folder);
    if (std::string(type) == "disk")
        k.addLink("/sys/block/" + name, folder);
    linkDevice(k, folder, id);
    // The /dev node opens through `open`, so a disk and its partition share whatever target the
    // caller passed.
    k.addDevice("/dev/" + name, id, open);
}

void addPartition(FakeKernel& k, const std::string& disk, const std::string& name, const DeviceNode& id,
                  std::uint32_t start, std::uint64_t sectors, const FakeKernel::NodeFactory& open)
{
    // The partition is always number 1, with a minor one above the disk's: sdb at 8:16 gives
    // folder .../sdb/sdb1 and node 8:17. mountinfo relies on the same +1.
    const std::string folder = disk + "/" + name + "1";
    const DeviceNode part{id.major, id.minor + 1, true};
    addBlock(k, folder, name + "1", part, sectors, false, false, "partition", open);
    k.addFile(folder + "/partition", "1\n");
    k.addFile(folder + "/start", line(std::to_string(start)));
}

void addSystemDisk(FakeKernel& k, const BlockNode::Target& target)
{
    // sda is fixed at 8:0 with sda1 at 8:1, matching the root line that mountinfo writes. layoutOf
    // starts drive disks at index 1 to keep this name free.
    const std::string device = kSataDisk;
    k.addFile(device + "/type", "0\n");
    k.addFile(device + "/vendor", "ATA     \n");
    k.addFile(device + "/model", "Host System Disk\n");
    k.addFile(device + "/rev", "1.0 \n");
    k.addLink(device + "/subsystem", "/sys/bus/scsi");
    const std::string disk = device + "/block/sda";
    const auto open = BlockNode::factory(target);
    addBlock(k, disk, "sda", {8, 0, true}, kSystemDiskSectors, false, false, "disk", open);
    addPartition(k, disk, "sda", {8, 0, true}, kSystemPartitionStart, kSystemDiskSectors - kSystemPartitionStart, open);
}

// The attributes every USB device folder carries.
void addUsbDevice(FakeKernel& k, const std::string& folder, const std::string& name, unsigned bus, unsigned devnum,
                  const std::vector<std::uint8_t>& descriptors, const FakeKernel::NodeFactory& open)
{
    // descriptors must hold the 18-byte device descriptor followed by the configuration
    // descriptor. Offsets 8, 10 and 12 are the little-endian vendor, product and release, 4 is the
    // device class, 17 the configuration count, and 18+4 the configuration's interface count.
    const std::uint8_t* d = descriptors.data();  // the device descriptor, then the configuration
    const unsigned vendor = d[8] | (d[9] << 8), product = d[10] | (d[11] << 8), release = d[12] | (d[13] << 8);
    k.addFile(folder + "/idVendor", line(hex4(vendor)));
    k.addFile(folder + "/idProduct", line(hex4(product)));
    k.addFile(folder + "/bcdDevice", line(hex4(release)));
    k.addFile(folder + "/bDeviceClass", line(hex2(d[4])));
    k.addFile(folder + "/bNumConfigurations", line(std::to_string(d[17])));
    // Pads single digits with a space to a width of two: 2 interfaces show as " 2".
    k.addFile(folder + "/bNumInterfaces", line((d[18 + 4] < 10 ? " " : "") + std::to_string(d[18 + 4])));
    k.addFile(folder + "/bConfigurationValue", "1\n");
    k.addFile(folder + "/busnum", line(std::to_string(bus)));
    k.addFile(folder + "/devnum", line(std::to_string(devnum)));
    k.addFile(folder + "/speed", "480\n");
    k.addFile(folder + "/version", " 2.00\n");
    k.addFile(folder + "/descriptors", std::string(descriptors.begin(), descriptors.end()));
    // The char minor packs bus and device number, 128 per bus: bus 1 device 3 is 189:2, and a root
    // hub on bus 2 is 189:128.
    const DeviceNode id{kUsbDeviceMajor, (bus - 1) * 128 + devnum - 1, false};
    const std::string node = "bus/usb/" + three(bus) + "/" + three(devnum);
    k.addFile(folder + "/dev", line(number(id)));
    k.addFile(folder + "/uevent", "MAJOR=" + std::to_string(id.major) + "\nMINOR=" + std::to_string(id.minor) +
                                      "\nDEVNAME=" + node + "\nDEVTYPE=usb_device\nDRIVER=usb\nPRODUCT=" + hexPlain(vendor) +
                                      "/" + hexPlain(product) + "/" + hexPlain(release) + "\nBUSNUM=" + three(bus) +
                                      "\nDEVNUM=" + three(devnum) + "\n");
    k.addLink(folder + "/subsystem", "/sys/bus/usb");
    k.addLink("/sys/bus/usb/devices/" + name, folder);
    linkDevice(k, folder, id);
    k.addDevice("/dev/" + node, id, open);
}

void addInterface(FakeKernel& k, const std::string& folder, const std::string& name, unsigned number, unsigned cls,
                  unsigned subclass, unsigned protocol, unsigned endpoints, const char* driver)
{
    // Numeric attributes are two-digit hex while the uevent INTERFACE line uses decimal, so the
    // storage interface 0x08/0x06/0x50 reads 8/6/80 there.
    k.addFile(folder + "/bInterfaceNumber", line(hex2(number)));
    k.addFile(folder + "/bAlternateSetting", " 0\n");
    k.addFile(folder + "/bInterfaceClass", line(hex2(cls)));
    k.addFile(folder + "/bInterfaceSubClass", line(hex2(subclass)));
    k.addFile(folder + "/bInterfaceProtocol", line(hex2(protocol)));
    k.addFile(folder + "/bNumEndpoints", line(hex2(endpoints)));
    k.addFile(folder + "/uevent", std::string("DEVTYPE=usb_interface\nDRIVER=") + driver + "\nINTERFACE=" +
                                      std::to_string(cls) + "/" + std::to_string(subclass) + "/" +
                                      std::to_string(protocol) + "\n");
    k.addLink(folder + "/subsystem", "/sys/bus/usb");
    k.addLink(folder + "/driver", std::string("/sys/bus/usb/drivers/") + driver);
    // Interfaces are linked in /sys/bus/usb/devices beside their devices, under names such as
    // 1-2:1.0.
    k.addLink("/sys/bus/usb/devices/" + name, folder);
}

void addRootHub(FakeKernel& k, const std::string& folder, unsigned bus, unsigned ports, const std::string& controller,
                const std::shared_ptr<StandInDevices>& devices)
{
    const std::string name = "usb" + std::to_string(bus);
    // The root hub is always device 1 on its bus, which is why drives get device numbers from 2.
    // Its usbfs node is given no drive.
    addUsbDevice(k, folder, name, bus, 1, rootHubDescriptors(), UsbfsNode::factory(devices, std::nullopt));
    k.addFile(folder + "/maxchild", line(std::to_string(ports)));
    k.addFile(folder + "/serial", line(controller));
    k.addFile(folder + "/manufacturer", "Corvane host controller\n");
    k.addFile(folder + "/product", "Corvane root hub\n");
    k.addFile(folder + "/devpath", "0\n");
    const std::string hub = std::to_string(bus) + "-0:1.0";
    addInterface(k, folder + "/" + hub, hub, 0, 0x09, 0, 0, 1, "hub");
}

// Copies `n` raw bytes of the INQUIRY data starting at `from`, keeping any space padding, and adds
// a newline. The caller asks for 8 bytes at 8 for the vendor, 16 at 16 for the model and 4 at 32
// for the revision.
std::string inquiryField(const std::array<std::uint8_t, emulator::kInquiryBytes>& inquiry, std::size_t from, std::size_t n)
{
    return line(std::string(inquiry.begin() + static_cast<std::ptrdiff_t>(from),
                            inquiry.begin() + static_cast<std::ptrdiff_t>(from + n)));
}

void addLuns(FakeKernel& k, const std::string& interface, const DriveNodes& d, const BlockNode::Target& base)
{
    // The SCSI host number is reused as the first field of the target and device names: host 3
    // gives target3:0:0, and LUN 1 becomes 3:0:0:1.
    const std::string h = std::to_string(d.scsiHost);
    const std::string target = interface + "/host" + h + "/target" + h + ":0:0";
    for (const auto& lun : d.luns) {
        const std::string device = target + "/" + h + ":0:0:" + std::to_string(lun.lun);
        const auto inquiry = emulator::inquiryData(d.record.config, lun.cdrom);
        // Type 5 marks a CD-ROM and 0 a direct-access disk, the SCSI peripheral device types.
        k.addFile(device + "/type", lun.cdrom ? "5\n" : "0\n");
        k.addFile(device + "/vendor", inquiryField(inquiry, 8, 8));
        k.addFile(device + "/model", inquiryField(inquiry, 16, 16));
        k.addFile(device + "/rev", inquiryField(inquiry, 32, 4));
        k.addFile(device + "/state", "running\n");
        k.addLink(device + "/subsystem", "/sys/bus/scsi");
        // This Target hides the `target` folder string for the rest of the iteration; the device
        // path was built from that string just above. Each LUN copies the shared base and names
        // its own drive incarnation and LUN.
        BlockNode::Target target = base;
        target.drive = d.drive;
        target.lun = lun.lun;
        const auto open = BlockNode::factory(target);
        const std::string block = device + "/block/" + lun.name;
        // CD-ROM LUNs are always read-only; disk LUNs follow the drive's write protection.
        const bool readOnly = lun.cdrom || d.record.config.writeProtect;
        addBlock(k, block, lun.name, lun.id, lun.content.sectors, true, readOnly, "disk", open);
        // Logical block size is 2048 bytes for CD-ROM LUNs and 512 for disks.
        k.addFile(block + "/queue/logical_block_size", lun.cdrom ? "2048\n" : "512\n");
        k.addLink(block + "/device", device);
        // A partition is added only when the content reader found one, and it opens through the
        // same factory as its disk.
        if (lun.content.partition)
            addPartition(k, block, lun.name, lun.id, lun.content.partition->start, lun.content.partition->sectors, open);
    }
}

void addHidCollection(FakeKernel& k, const std::string& interface, const DriveNodes& d,
                      const std::shared_ptr<StandInDevices>& devices)
{
    // IDs are taken for the drive's current state rather than from its configuration alone.
    const emulator::UsbIds ids = emulator::currentIds(d.record.config, d.record.state);
    // Precondition: d.hidraw is set; addDrive checks it before calling.
    const unsigned n = *d.hidraw;
    // The collection folder is 0003:<VID>:<PID>.<n+1> in upper-case hex, so hidraw0 gets the
    // suffix .0001.
    const std::string hid = interface + "/0003:" + hex4(ids.vendorId, true) + ":" + hex4(ids.productId, true) + "." +
                            hex4(n + 1, true);
    const auto descriptor = emulator::hidReportDescriptor();
    k.addFile(hid + "/report_descriptor", std::string(descriptor.begin(), descriptor.end()));
    // HID_ID widens each ID to eight hex digits, and HID_PHYS names the drive's port on the first
    // controller. HID_UNIQ stays empty when the drive reports no serial.
    k.addFile(hid + "/uevent", "DRIVER=hid-generic\nHID_ID=0003:0000" + hex4(ids.vendorId, true) + ":0000" +
                                   hex4(ids.productId, true) + "\nHID_NAME=" + d.record.config.manufacturer + " " +
                                   d.record.config.product + "\nHID_PHYS=usb-0000:00:14.0-" + std::to_string(d.port) +
                                   "/input1\nHID_UNIQ=" + (d.record.config.serialPresent ? d.record.config.serial : "") +
                                   "\n");
    k.addLink(hid + "/subsystem", "/sys/bus/hid");
    k.addLink(hid + "/driver", "/sys/bus/hid/drivers/hid-generic");
    const std::string name = "hidraw" + std::to_string(n);
    const std::string folder = hid + "/hidraw/" + name;
    const DeviceNode id{kHidrawMajor, n, false};
    k.addFile(folder + "/dev", line(number(id)));
    k.addFile(folder + "/uevent", "MAJOR=" + std::to_string(kHidrawMajor) + "\nMINOR=" + std::to_string(n) +
                                      "\nDEVNAME=" + name + "\n");
    k.addLink(folder + "/subsystem", "/sys/class/hidraw");
    k.addLink("/sys/class/hidraw/" + name, folder);
    linkDevice(k, folder, id);
    // The node carries the drive incarnation and its port, so opening it reaches that drive
    // through the shared devices object.
    k.addDevice("/dev/" + name, id, HidrawNode::factory(devices, d.drive, d.port));
}

void addDrive(FakeKernel& k, const DriveNodes& d, const BlockNode::Target& base,
              const std::shared_ptr<StandInDevices>& devices)
{
    // Drives sit under the first root hub as 1-<port>. Their devnum is port+1 from layoutOf, so
    // the files here and the usbfs path agree.
    const std::string name = "1-" + std::to_string(d.port);
    const std::string folder = std::string(kUsb1) + "/" + name;
    const auto& config = d.record.config;
    const auto& state = d.record.state;
    // The device and configuration descriptors are joined in one buffer because addUsbDevice reads
    // fields from both and exposes the whole buffer as the descriptors file.
    const auto device = emulator::deviceDescriptor(config, state);
    std::vector<std::uint8_t> descriptors(device.begin(), device.end());
    const auto configuration = emulator::configurationDescriptor(state);
    descriptors.insert(descriptors.end(), configuration.begin(), configuration.end());
    addUsbDevice(k, folder, name, 1, d.devnum, descriptors, UsbfsNode::factory(devices, d.drive));
    k.addFile(folder + "/maxchild", "0\n");
    k.addFile(folder + "/devpath", line(std::to_string(d.port)));
    k.addFile(folder + "/manufacturer", line(config.manufacturer));
    k.addFile(folder + "/product", line(config.product));
    // The serial attribute exists only when the drive reports a serial, like HID_UNIQ.
    if (config.serialPresent)
        k.addFile(folder + "/serial", line(config.serial));

    const std::string storage = name + ":1.0";
    // Interface 0 is mass storage (class 0x08, subclass 0x06, protocol 0x50) with two endpoints,
    // and the LUN tree hangs below it.
    addInterface(k, folder + "/" + storage, storage, 0, 0x08, 0x06, 0x50, 2, "usb-storage");
    addLuns(k, folder + "/" + storage, d, base);
    // HID interface 1 exists only for drives given a hidraw index, which layoutOf gives only in
    // HID mode.
    if (d.hidraw) {
        const std::string hid = name + ":1.1";
        addInterface(k, folder + "/" + hid, hid, 1, 0x03, 0, 0, 2, "usbhid");
        addHidCollection(k, folder + "/" + hid, d, devices);
    }
}

}  // namespace

void writeTree(FakeKernel& kernel, const StandInLayout& layout, const std::shared_ptr<StandInDevices>& devices,
               const std::shared_ptr<StandInMounts>& mounts)
{
    // The base target has no drive and LUN 0. The system disk uses it as it is, while addLuns
    // fills in the drive and LUN for each LUN.
    BlockNode::Target base{devices, mounts, &kernel, std::nullopt, 0};
    addSystemDisk(kernel, base);
    // Bus 1 has 8 ports, the same count layoutOf uses as its port limit, and carries every drive;
    // bus 2 with 4 ports stays empty.
    addRootHub(kernel, kUsb1, 1, 8, "0000:00:14.0", devices);
    addRootHub(kernel, kUsb2, 2, 4, "0000:00:14.1", devices);
    kernel.addFile(std::string(kPci) + "/0000:00:14.0/class", "0x0c0330\n");
    kernel.addFile(std::string(kPci) + "/0000:00:14.1/class", "0x0c0330\n");
    for (const auto& drive : layout.drives)
        addDrive(kernel, drive, base, devices);
    // mountinfo is rendered from the layout's mount points, so StandInMounts::apply must have
    // filled them before this call for any LUN to show as mounted.
    kernel.addFile("/proc/self/mountinfo", StandInMounts::mountinfo(layout));
}

}  // namespace testsupport
