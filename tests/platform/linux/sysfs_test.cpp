// Reading sysfs and mountinfo: names, attributes, the descriptors blob and mount lines.
#include <gtest/gtest.h>

#include "platform/linux/MountInfo.h"
#include "platform/linux/Sysfs.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;

TEST(Sysfs, NamesOfScsiAndUsbFolders)
{
    // The fourth colon-separated field is the LUN; "12:0:1:0" yields 0, a value distinct from
    // failure.
    EXPECT_EQ(lunOfScsiFolder("2:0:0:3"), 3u);
    EXPECT_EQ(lunOfScsiFolder("12:0:1:0"), 0u);
    // Exactly four numeric fields are required: three, five, a prefix, a non-digit and an empty
    // name all fail.
    for (const char* bad : {"2:0:0", "2:0:0:3:1", "target2:0:0", "2:0:0:x", "block", ""})
        EXPECT_FALSE(lunOfScsiFolder(bad)) << bad;

    struct Case {
        const char* name;
        unsigned bus;
        std::vector<unsigned> ports;
    };
    // A "usbN" name is a root hub with no ports; "3-1.10.2" is bus 3 with the port chain 1, 10, 2.
    for (const Case& c : {Case{"usb2", 2, {}}, Case{"1-4", 1, {4}}, Case{"3-1.10.2", 3, {1, 10, 2}}}) {
        const auto place = parseUsbName(c.name);
        ASSERT_TRUE(place) << c.name;
        EXPECT_EQ(place->bus, c.bus) << c.name;
        EXPECT_EQ(place->ports, c.ports) << c.name;
    }
    // Rejected: an interface suffix after a colon, no bus number, a dash or dot with nothing after
    // it, a non-numeric bus, and a name of another shape.
    for (const char* bad : {"1-4:1.0", "usb", "1-", "1-2.", "x-1", "0003:3C7A:E001.0001"})
        EXPECT_FALSE(parseUsbName(bad)) << bad;
    // Ports compare as numbers: 1-2 comes before 1-10, a hub's port 1-1.2 before 1-2.
    EXPECT_TRUE(*parseUsbName("1-2") < *parseUsbName("1-10"));
    // The first ports differ (1 before 2), so the deeper chain under port 1 still sorts first.
    EXPECT_TRUE(*parseUsbName("1-1.2") < *parseUsbName("1-2"));
    // The bus compares before any port: bus 1 port 9 precedes bus 2 port 1.
    EXPECT_TRUE(*parseUsbName("1-9") < *parseUsbName("2-1"));

    // "8:17" splits into major 8 and minor 17; a missing or non-numeric minor fails.
    const auto dev = parseDeviceNumber("8:17", true);
    ASSERT_TRUE(dev);
    EXPECT_EQ(dev->major, 8u);
    EXPECT_EQ(dev->minor, 17u);
    EXPECT_FALSE(parseDeviceNumber("8", true));
    EXPECT_FALSE(parseDeviceNumber("8:x", true));
}

TEST(Sysfs, AttributesAreTrimmedAndReadAsNumbers)
{
    testsupport::FakeKernel kernel;
    // Trailing spaces and the newline are trimmed from the value.
    kernel.addFile("/sys/a/model", "Secure Drive    \n");
    kernel.addFile("/sys/a/idVendor", "3c7a\n");
    kernel.addFile("/sys/a/busnum", "12\n");
    kernel.addFile("/sys/a/junk", "12x\n");
    EXPECT_EQ(attribute(kernel, "/sys/a/model"), "Secure Drive");
    // idVendor is read as hex with no 0x prefix, busnum as decimal.
    EXPECT_EQ(hexAttribute(kernel, "/sys/a/idVendor"), 0x3C7Au);
    EXPECT_EQ(decimalAttribute(kernel, "/sys/a/busnum"), 12u);
    // "12x" fails as a whole rather than yielding 12.
    EXPECT_FALSE(decimalAttribute(kernel, "/sys/a/junk"));
    // A missing file gives an empty optional, not an empty string.
    EXPECT_FALSE(attribute(kernel, "/sys/a/missing"));
}

TEST(Sysfs, UsbDeviceAboveANodeIsTheNearestFolderWithIdsAndBus)
{
    testsupport::FakeKernel kernel;
    // The tree holds a system disk sda, root hub 1, hub 1-1 and a drive at 1-1.2 whose LUN is sdb.
    lxtest::LinuxTree tree(kernel);
    tree.systemDisk();
    tree.rootHub(1, "0000:00:14.0", 8);
    tree.hub("1-1", 3, 4);
    lxtest::MadeUpDrive made;
    made.usbName = "1-1.2";
    made.luns = {{"sdb", 8, 16}};
    tree.drive(made);
    // The canonical path resolves the /sys/block link, so walking up its parents passes through
    // the USB device folders.
    const std::string block = kernel.canonical("/sys/block/sdb");
    EXPECT_EQ(usbDeviceAbove(kernel, block), tree.usbPath("1-1.2"));
    // True for one interface class value and false for another, so the class of the interface
    // above the node is checked.
    EXPECT_TRUE(belowUsbInterface(kernel, block, 0x08));
    EXPECT_FALSE(belowUsbInterface(kernel, block, 0x03));
    const std::string system = kernel.canonical("/sys/block/sda");
    // sda has no USB ancestor: an empty path and false.
    EXPECT_EQ(usbDeviceAbove(kernel, system), "");
    EXPECT_FALSE(belowUsbInterface(kernel, system, 0x08));
}

TEST(Sysfs, DescriptorsBlobSplitsIntoDeviceConfigurationAndEndpoints)
{
    lxtest::MadeUpDrive made;
    made.hidraw = 0;
    const lxtest::Bytes blob = lxtest::LinuxTree::descriptors(made);
    const auto split = splitDescriptors(std::string(blob.begin(), blob.end()), 1);
    ASSERT_TRUE(split);
    // Byte 0 is the device descriptor's length, 18; byte 8 is the low byte of idVendor, 0x7A of
    // 0x3C7A.
    EXPECT_EQ(split->device[0], 18);
    EXPECT_EQ(split->device[8], 0x7A);
    // Everything after the 18-byte device descriptor is the 55-byte configuration; byte 2 of each
    // endpoint descriptor is its address.
    ASSERT_EQ(split->configuration.size(), 55u);
    EXPECT_EQ(split->configuration[1], 2);
    ASSERT_EQ(split->endpoints.size(), 4u);
    EXPECT_EQ(split->endpoints[0][2], 0x81);
    EXPECT_EQ(split->endpoints[3][2], 0x04);

    // Two configurations: the active one is chosen; an alternate setting's endpoints are no pipes.
    lxtest::Bytes two(blob.begin(), blob.begin() + 18);
    // First configuration: total length 25, value 1, one interface with endpoint 0x81. Second:
    // total length 41, value 2, with alternate settings 0 and 1 carrying endpoints 0x83 and 0x85.
    const lxtest::Bytes first{9, 2, 25, 0, 1, 1, 0, 0x80, 50, 9, 4, 0, 0, 1, 8, 6, 0x50, 0, 7, 5, 0x81, 2, 0, 2, 0};
    const lxtest::Bytes second{9, 2, 41, 0, 1, 2, 0, 0x80, 50, 9, 4, 0, 0, 1, 3, 0, 0, 0, 7, 5, 0x83, 3, 64, 0, 1,
                               9, 4, 0, 1, 1, 3, 0, 0, 0, 7, 5, 0x85, 3, 64, 0, 1};
    two.insert(two.end(), first.begin(), first.end());
    two.insert(two.end(), second.begin(), second.end());
    // The second argument selects by configuration value: 2 picks the 41-byte configuration, and
    // only alternate setting 0's endpoint 0x83 counts.
    const auto active = splitDescriptors(std::string(two.begin(), two.end()), 2);
    ASSERT_TRUE(active);
    EXPECT_EQ(active->configuration.size(), 41u);
    ASSERT_EQ(active->endpoints.size(), 1u);
    EXPECT_EQ(active->endpoints[0][2], 0x83);
    // Value 7 matches neither configuration, so the first one, 25 bytes, is returned.
    const auto fallback = splitDescriptors(std::string(two.begin(), two.end()), 7);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->configuration.size(), 25u);

    // Ten bytes cannot hold an 18-byte device descriptor, so splitting fails.
    EXPECT_FALSE(splitDescriptors(std::string(10, '\0'), 1));
}

TEST(MountInfo, LinesGiveDeviceNumbersAndUnescapedMountPoints)
{
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/corvane/CV\\0401-0 rw,nosuid shared:9 - vfat /dev/sdb1 rw\n"
        "41 22 11:0 / /media/a\\134b\\011c rw - iso9660 /dev/sr0 ro\n"
        "garbage line\n"
        "42 22 x:y / /bad rw - tmpfs none rw\n";
    // The garbage line and the line with a non-numeric device number are skipped, leaving 3
    // entries.
    const auto mounts = parseMountInfo(text);
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[1].device.major, 8u);
    EXPECT_EQ(mounts[1].device.minor, 17u);
    // The octal escape \040 is a space.
    EXPECT_EQ(mounts[1].mountPoint, "/media/corvane/CV 1-0");
    // \134 is a backslash and \011 a tab.
    EXPECT_EQ(mounts[2].mountPoint, "/media/a\\b\tc");
    // A backslash that starts no octal escape stays.
    EXPECT_EQ(unescapeMountField("a\\9b\\04"), "a\\9b\\04");
}

}  // namespace
