// Drive letters of the Linux host over made-up sysfs trees: which block devices get letters,
// in which order, their types, mount points and sizes.
#include <gtest/gtest.h>

#include "platform/OsError.h"
#include "platform/linux/LinuxDrives.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;
using platform::DriveType;
using lxtest::MadeUpDrive;
namespace oserr = platform::oserr;

// Every test starts from the system disk, which takes C:, and two root hubs: bus 1 with 8 ports
// and bus 2 with 4. Each test then hangs its own drives below them.
class LinuxDrivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.systemDisk();
        tree.rootHub(1, "0000:00:14.0", 8);
        tree.rootHub(2, "0000:00:14.1", 4);
    }
    // Only the place, the SCSI host and the LUNs vary. The serial is built from the host, so host
    // 3 gives "CV3". devnum and productId keep their defaults, so every drive here has devnum 2
    // and product 0x1001.
    MadeUpDrive drive(const std::string& usbName, unsigned host, std::vector<lxtest::MadeUpLun> luns)
    {
        MadeUpDrive made;
        made.usbName = usbName;
        made.host = host;
        made.serial = "CV" + std::to_string(host);
        made.luns = std::move(luns);
        return made;
    }
    // An empty string means no unit holds the letter. Cases with an empty block use it to say the
    // letter is free.
    std::string blockOf(char letter)
    {
        const StorageUnit* unit = units.current()->byLetter(letter);
        return unit ? unit->block : "";
    }

    // Members are built in declaration order. The kernel must come first because tree, units and
    // drives all keep a reference to it.
    testsupport::FakeKernel kernel;
    lxtest::LinuxTree tree{kernel};
    StorageUnits units{kernel};
    LinuxDrives drives{kernel, units};
};

// Expected order: C: for the system disk, then USB LUNs sorted by bus, then by port path, then by
// LUN. The port numbers compare as numbers, so "1-1.2" comes before "1-2", which comes before
// "1-10", and bus 2 comes last. Inside "1-2", sr0 is LUN 0, so it takes E: ahead of sdb.
TEST_F(LinuxDrivesTest, LettersFollowBusPortPathAndLunAfterTheSystemDisk)
{
    // The hub at "1-1" must exist for the drive at "1-1.2" to sit below it.
    tree.hub("1-1", 9, 4);
    tree.drive(drive("1-2", 3, {{"sr0", 11, 0, true}, {"sdb", 8, 16}}));
    tree.drive(drive("1-1.2", 4, {{"sdc", 8, 32}}));
    tree.drive(drive("2-1", 5, {{"sdd", 8, 48}, {"sde", 8, 64}}));
    tree.drive(drive("1-10", 6, {{"sdf", 8, 80}}));
    // A second disk that is not on USB gets no letter.
    kernel.addFile("/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1/dev", "259:0\n");
    // nvme0n1 is a block device outside the USB tree, so no letter past I: gets it.
    kernel.addLink("/sys/block/nvme0n1", "/sys/devices/pci0000:00/0000:00:1d.0/nvme/nvme0/nvme0n1");

    struct Case {
        char letter;
        const char* block;
        DriveType type;
    };
    for (const Case& c : {Case{'C', "sda", DriveType::Fixed}, Case{'D', "sdc", DriveType::Removable},
                          Case{'E', "sr0", DriveType::CdRom}, Case{'F', "sdb", DriveType::Removable},
                          Case{'G', "sdf", DriveType::Removable}, Case{'H', "sdd", DriveType::Removable},
                          Case{'I', "sde", DriveType::Removable}, Case{'J', "", DriveType::NoRootDir}}) {
        EXPECT_EQ(blockOf(c.letter), c.block) << c.letter;
        EXPECT_EQ(drives.driveType(c.letter), c.type) << c.letter;
    }
    // A lowercase letter answers the same as its uppercase form.
    EXPECT_EQ(drives.driveType('e'), DriveType::CdRom);
    // Bit 0 is A:, so C: through I: are bits 2 to 8, which is 0x1FC.
    EXPECT_EQ(drives.logicalDrives(), 0b1'1111'1100u);  // C..I
}

// There are 25 LUNs, sdb to sdz, but only 23 letters, D: to Z:, after the system disk. So sdb
// takes D:, sdx takes Z:, and sdy and sdz get no letter.
TEST_F(LinuxDrivesTest, LettersEndAtZAndFollowWhatIsPlugged)
{
    std::vector<lxtest::MadeUpLun> luns;
    for (unsigned i = 0; i < 25; ++i)
        luns.push_back({"sd" + std::string(1, static_cast<char>('b' + i)), 8, 16 * (i + 1)});
    tree.drive(drive("1-3", 3, luns));
    EXPECT_EQ(drives.logicalDrives(), 0x03FF'FFFCu);  // C..Z
    EXPECT_EQ(blockOf('Z'), "sdx");

    // Unplugged: the letters go at once, though the table is kept between calls.
    kernel.removeTree(tree.usbPath("1-3"));
    for (const auto& l : luns) {
        kernel.removeTree("/sys/block/" + l.block);
        kernel.removeTree("/sys/class/block/" + l.block);
    }
    // Only bit 2 is left, for C:, so the unplugged LUNs lost their letters without any call to
    // refresh the table.
    EXPECT_EQ(drives.logicalDrives(), 0x4u);
    EXPECT_EQ(drives.driveType('D'), DriveType::NoRootDir);
}

TEST_F(LinuxDrivesTest, APartitionThatAppearsIsFoundWithItsMount)
{
    tree.drive(drive("1-1", 3, {{"sdb", 8, 16}}));
    platform::DiskSpace space;
    // Before any partition or mount, the LUN has a letter but no file system to measure.
    EXPECT_EQ(drives.diskFreeSpace('D', space), oserr::kUnrecognizedVolume);
    // A format writes a partition table; the new partition's file system gets mounted.
    tree.partition("sdb", 8, 17);
    // The mount is on 8:17, the partition, and not on the LUN's own number 8:16. Yet D: still
    // finds it.
    tree.mount(8, 17, "/media/corvane/CV3-0", lxtest::fileSystem(800, 700));
    EXPECT_EQ(drives.mountPath('D'), "/media/corvane/CV3-0");
    EXPECT_EQ(drives.diskFreeSpace('D', space), 0);
    EXPECT_EQ(space.freeClusters, 700u);
}

TEST_F(LinuxDrivesTest, FreeSpaceAndMountPathComeFromTheMountOfTheLunOrItsPartition)
{
    // The fields are block, major, minor, cdrom, partition, medium. The letters follow LUN order:
    // D: sdb (with a partition), E: sdc, F: sdd, G: sr0 (a CD with no medium).
    tree.drive(drive("1-1", 3, {{"sdb", 8, 16, false, true}, {"sdc", 8, 32}, {"sdd", 8, 48}, {"sr0", 11, 0, true, false, false}}));
    tree.mount(8, 17, "/media/corvane/CV 3-0", lxtest::fileSystem(1000, 250));  // sdb's partition
    auto whole = lxtest::fileSystem(500, 500);
    // Each cluster is one 512-byte sector here, where the default 4096-byte figures give 8 sectors
    // of 512 bytes.
    whole.f_frsize = 512;
    tree.mount(8, 32, "/media/corvane/CV3-1", whole);  // sdc without a partition table

    struct Case {
        char letter;
        int result;
        const char* mountPath;
        platform::DiskSpace space;
    };
    for (const Case& c : {Case{'C', 0, "/", {8, 512, 13'107'200, 26'214'400}},
                          Case{'D', 0, "/media/corvane/CV 3-0", {8, 512, 250, 1000}},
                          Case{'E', 0, "/media/corvane/CV3-1", {1, 512, 500, 500}},
                          Case{'F', oserr::kUnrecognizedVolume, "", {}},  // nothing mounted
                          Case{'G', oserr::kNotReady, "", {}},            // no medium
                          Case{'Q', oserr::kPathNotFound, "", {}}}) {
        // The failing cases compare against a default DiskSpace, so those calls must leave every
        // figure at its default.
        platform::DiskSpace space;
        EXPECT_EQ(drives.diskFreeSpace(c.letter, space), c.result) << c.letter;
        EXPECT_EQ(drives.mountPath(c.letter), c.mountPath) << c.letter;
        EXPECT_EQ(space.sectorsPerCluster, c.space.sectorsPerCluster) << c.letter;
        EXPECT_EQ(space.bytesPerSector, c.space.bytesPerSector) << c.letter;
        EXPECT_EQ(space.freeClusters, c.space.freeClusters) << c.letter;
        EXPECT_EQ(space.totalClusters, c.space.totalClusters) << c.letter;
    }
}

}  // namespace
