// The stand-in kernel at the level of kernel calls: the tree the Linux backend walks, SG_IO on
// the LUN nodes, automounts and their release, the switch into HID mode through usbfs and
// reports through hidraw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <poll.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "emulator/DeviceStore.h"
#include "emulator/FaultPlan.h"
#include "emulator/HidEndpoint.h"
#include "emulator/InquiryData.h"
#include "emulator/Journal.h"
#include "emulator/UsbDevice.h"
#include "emulator/UsbIdentity.h"
#include "platform/Clock.h"
#include "tests/support/SmallDrive.h"
#include "tests/support/TempDir.h"
#include "tests/support/linux/StandInKernel.h"

namespace {

using platform::linuxhost::DeviceNode;

// Sysfs path of the first controller's root hub; every drive here sits on one of its ports.
constexpr const char* kUsb1 = "/sys/devices/pci0000:00/0000:00:14.0/usb1";

class StandInKernelTest : public ::testing::Test {
protected:
    StandInKernelTest() : _dir("standin-kernel"), store(_dir.string() + "/state"), standIn(store, clock) {}

    testsupport::FakeKernel& kernel() { return standIn.kernel(); }

    std::string read(const std::string& path)
    {
        std::string text;
        EXPECT_TRUE(kernel().readFile(path, text)) << path;
        return text;
    }

    int open(const std::string& path, int flags = O_RDWR)
    {
        int err = 0;
        const int fd = kernel().open(path, flags, err);
        EXPECT_GE(fd, 0) << path << ": errno " << err;
        return fd;
    }
    // Returns the errno of a failed open, or 0 for a successful one, which is closed at once so
    // openDescriptors does not count it.
    int openError(const std::string& path, int flags)
    {
        int err = 0;
        const int fd = kernel().open(path, flags, err);
        if (fd >= 0)
            kernel().close(fd);
        return fd >= 0 ? 0 : err;
    }

    // One SG_IO on a descriptor; the ioctl's errno, 0 when it went through.
    int sgIo(int fd, std::vector<std::uint8_t> cdb, sg_io_hdr_t& h, std::span<std::uint8_t> data, int direction,
             std::span<std::uint8_t> sense = {})
    {
        // Starting from a zeroed header leaves unset fields such as flags at 0. 'S' is the
        // interface id SG_IO accepts; 'Q' is refused below with EINVAL.
        h = sg_io_hdr_t{};
        h.interface_id = 'S';
        h.cmdp = cdb.data();
        h.cmd_len = static_cast<unsigned char>(cdb.size());
        h.dxfer_direction = direction;
        h.dxferp = data.data();
        h.dxfer_len = static_cast<unsigned>(data.size());
        // An empty sense span gives a null sbp and mx_sb_len 0.
        h.sbp = sense.data();
        h.mx_sb_len = static_cast<unsigned char>(sense.size());
        h.timeout = 10000;
        int err = 0;
        kernel().ioctl(fd, SG_IO, &h, err);
        return err;
    }

    // Writes bytes to a LUN node with WRITE(10), 64 sectors at a time.
    void writeLun(const std::string& node, std::uint32_t sector, const std::vector<std::uint8_t>& bytes)
    {
        const int fd = open(node);
        // Each WRITE(10) carries at most 64 * 512 = 32768 bytes, so a 1 MiB image takes 32
        // commands.
        for (std::size_t done = 0; done < bytes.size(); done += 64 * 512) {
            std::vector<std::uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(done),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), done + 64 * 512)));
            // The LBA advances by the sectors already written: the second piece of a write at
            // sector 2048 goes to 2112.
            const auto lba = static_cast<std::uint32_t>(sector + done / 512);
            const auto count = static_cast<std::uint16_t>(piece.size() / 512);
            // WRITE(10): opcode 0x2A, then the LBA big-endian in bytes 2 to 5 and the sector count
            // big-endian in bytes 7 and 8.
            std::vector<std::uint8_t> cdb{0x2A, 0, std::uint8_t(lba >> 24), std::uint8_t(lba >> 16), std::uint8_t(lba >> 8),
                                          std::uint8_t(lba), 0, std::uint8_t(count >> 8), std::uint8_t(count), 0};
            sg_io_hdr_t h;
            ASSERT_EQ(sgIo(fd, cdb, h, piece, SG_DXFER_TO_DEV), 0);
            ASSERT_EQ(h.status, 0);
        }
        kernel().close(fd);
    }

    // A FAT file system of `kib` KiB made by mkfs.fat, as bytes.
    std::vector<std::uint8_t> mkfs(unsigned kib)
    {
        const std::string file = _dir.string() + "/fs.img";
        // mkfs.fat -C makes a new image file, so one left by an earlier call is removed first.
        std::remove(file.c_str());
        const std::string command = "mkfs.fat -C " + file + " " + std::to_string(kib) + " >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // A GET_DESCRIPTOR through usbfs: the bytes, or nothing with the errno in `err`.
    std::vector<std::uint8_t> descriptor(int fd, std::uint16_t wValue, int& err)
    {
        std::array<std::uint8_t, 255> buffer{};
        usbdevfs_ctrltransfer t{};
        t.bRequestType = 0x80;
        t.bRequest = 6;
        t.wValue = wValue;
        // String descriptors are asked for in language 0x0409, US English; other descriptors take
        // wIndex 0.
        t.wIndex = (wValue >> 8) == 3 ? 0x0409 : 0;
        t.wLength = buffer.size();
        t.timeout = 1000;
        t.data = buffer.data();
        const int n = kernel().ioctl(fd, USBDEVFS_CONTROL, &t, err);
        // A failed ioctl gives an empty vector, so callers look at err to tell a stall from a gone
        // device.
        return n < 0 ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n);
    }

private:
    testsupport::TempDir _dir;

protected:
    platform::VirtualClock clock;
    emulator::DeviceStore store;
    testsupport::StandInKernel standIn;
};

TEST_F(StandInKernelTest, DrivesSitOnTheirPortsWithTheirLunsAndLeaveWithThem)
{
    // With no drive plugged in, only the two root hubs and their interface 0 appear.
    EXPECT_EQ(kernel().listFolder("/sys/bus/usb/devices"), (std::vector<std::string>{"1-0:1.0", "2-0:1.0", "usb1", "usb2"}));
    EXPECT_EQ(read("/sys/bus/usb/devices/usb2/maxchild"), "4\n");
    EXPECT_EQ(kernel().canonical("/sys/block/sda"),
              "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");

    auto cd = testsupport::SmallDrive(21, "SN-A");
    cd.apSectors = 4 * 2048;
    cd.publicSectors = 0;
    store.create(cd, true);  // a CD-ROM AP LUN and a secure LUN
    // Drives take ports in order of creation: SN-A gets 1-1 and SN-B gets 1-2.
    store.create(testsupport::SmallDrive(7, "SN-B"), true);

    EXPECT_EQ(kernel().canonical("/sys/bus/usb/devices/1-2"), std::string(kUsb1) + "/1-2");
    EXPECT_EQ(read("/sys/bus/usb/devices/1-1/idVendor"), "3c7a\n");
    EXPECT_EQ(read("/sys/bus/usb/devices/1-1/idProduct"), "5ec1\n");
    // The first drive is device 2 on bus 1, as usbfs shows below, so SN-B on 1-2 is device 3.
    EXPECT_EQ(read("/sys/bus/usb/devices/1-2/devnum"), "3\n");
    EXPECT_EQ(read("/sys/bus/usb/devices/1-2/serial"), "SN-B\n");
    EXPECT_EQ(read("/sys/bus/usb/devices/1-2:1.0/bInterfaceClass"), "08\n");
    const auto config = store.get("SN-B").config;
    const auto state = store.get("SN-B").state;
    // The sysfs descriptors file is the device descriptor followed by the configuration
    // descriptor, built by the same emulator functions the drive answers with.
    auto descriptors = emulator::deviceDescriptor(config, state);
    std::string expected(descriptors.begin(), descriptors.end());
    const auto configuration = emulator::configurationDescriptor(state);
    expected.append(configuration.begin(), configuration.end());
    EXPECT_EQ(read("/sys/bus/usb/devices/1-2/descriptors"), expected);

    // Disks in order of (drive, LUN), CD-ROMs apart, each under its drive's SCSI host.
    struct Lun {
        const char* block;
        std::string device;
        const char* type;
        const char* dev;
    } luns[] = {
        {"sr0", std::string(kUsb1) + "/1-1/1-1:1.0/host2/target2:0:0/2:0:0:0", "5\n", "11:0\n"},
        {"sdb", std::string(kUsb1) + "/1-1/1-1:1.0/host2/target2:0:0/2:0:0:1", "0\n", "8:16\n"},
        {"sdc", std::string(kUsb1) + "/1-2/1-2:1.0/host3/target3:0:0/3:0:0:0", "0\n", "8:32\n"},
        {"sdd", std::string(kUsb1) + "/1-2/1-2:1.0/host3/target3:0:0/3:0:0:1", "0\n", "8:48\n"},
    };
    for (const auto& l : luns) {
        SCOPED_TRACE(l.block);
        EXPECT_EQ(kernel().canonical(std::string("/sys/block/") + l.block), l.device + "/block/" + l.block);
        EXPECT_EQ(read(l.device + "/type"), l.type);
        EXPECT_EQ(read(std::string("/sys/block/") + l.block + "/dev"), l.dev);
        DeviceNode id;
        int err = 0;
        ASSERT_TRUE(kernel().deviceOf(std::string("/dev/") + l.block, id, err));
        EXPECT_EQ(std::to_string(id.major) + ":" + std::to_string(id.minor) + "\n", l.dev);
        EXPECT_TRUE(id.block);
    }
    const auto inquiry = emulator::inquiryData(config, false);
    // Bytes 8 to 15 of INQUIRY data hold the vendor identification, which sysfs shows with a
    // newline.
    EXPECT_EQ(read(luns[3].device + "/vendor"), std::string(inquiry.begin() + 8, inquiry.begin() + 16) + "\n");

    // Pulled out: its nodes answer ENODEV and leave the tree; the drives behind it move up.
    const int fd = open("/dev/sdb");
    // Unplugged while /dev/sdb is still open: the descriptor survives but no longer reaches a LUN.
    store.unplug("SN-A");
    std::uint8_t data[36];
    sg_io_hdr_t h;
    EXPECT_EQ(sgIo(fd, {0x12, 0, 0, 0, 36, 0}, h, data, SG_DXFER_FROM_DEV), ENODEV);
    kernel().close(fd);
    // SN-B moves to 1-1, so 1-2 no longer resolves and SN-B's LUNs take the names sdb and sdc.
    EXPECT_EQ(kernel().canonical("/sys/bus/usb/devices/1-2"), "");
    EXPECT_EQ(read("/sys/bus/usb/devices/1-1/serial"), "SN-B\n");
    EXPECT_EQ(openError("/dev/sr0", O_RDWR), ENOENT);
    EXPECT_EQ(openError("/dev/sdd", O_RDWR), ENOENT);
    EXPECT_EQ(kernel().canonical("/sys/block/sdb"),
              std::string(kUsb1) + "/1-1/1-1:1.0/host2/target2:0:0/2:0:0:0/block/sdb");
    // Every descriptor opened here has been closed, including those opened by openError.
    EXPECT_EQ(kernel().openDescriptors(), 0u);
}

TEST_F(StandInKernelTest, SgIoRunsTheCommandOnTheLunAndReportsWhatCameBack)
{
    store.create(testsupport::SmallDrive(7, "SN-A"), true);
    const auto inquiry = emulator::inquiryData(store.get("SN-A").config, false);
    // With one SmallDrive(7), sdc is its LUN 1, as the journal check expects.
    const int fd = open("/dev/sdc");

    std::array<std::uint8_t, 96> data{};
    sg_io_hdr_t h;
    ASSERT_EQ(sgIo(fd, {0x12, 0, 0, 0, 96, 0}, h, data, SG_DXFER_FROM_DEV), 0);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(h.host_status, 0);
    EXPECT_EQ(h.info & SG_INFO_CHECK, 0u);
    // resid is the room left unfilled: 96 minus the INQUIRY length.
    EXPECT_EQ(h.resid, static_cast<int>(data.size() - inquiry.size()));
    EXPECT_TRUE(std::equal(inquiry.begin(), inquiry.end(), data.begin()));

    // A refusal: CHECK CONDITION with the sense data, cut to the room the caller gave.
    for (std::size_t room : {32u, 8u}) {
        SCOPED_TRACE(room);
        std::vector<std::uint8_t> sense(32, 0xEE);
        ASSERT_EQ(sgIo(fd, {0xC7, 0, 0, 0, 0, 0}, h, {}, SG_DXFER_NONE, std::span(sense).first(room)), 0);
        // 0x02 is CHECK CONDITION; masked_status is that status shifted right by one bit.
        EXPECT_EQ(h.status, 0x02);
        EXPECT_EQ(h.masked_status, 0x01);
        EXPECT_EQ(h.driver_status, 0x08);
        EXPECT_EQ(h.info & SG_INFO_CHECK, 1u);
        EXPECT_EQ(h.sb_len_wr, std::min<std::size_t>(room, 18));
        EXPECT_EQ(sense[0], 0x70);
        EXPECT_EQ(sense[2], 0x05) << "illegal request";
        if (room > 12) {
            EXPECT_EQ(sense[12], 0x20) << "invalid command operation code";
        }
        // The 0xEE fill stays just past what was written: index 18 with room 32, index 8 with room
        // 8.
        EXPECT_EQ(sense[std::min<std::size_t>(room, 18)], 0xEE) << "nothing past the sense data or the room";
    }

    // The commands went to the drive through the node's LUN, not through HID.
    for (const auto& entry : emulator::readJournal(store.journalPath("SN-A"))) {
        EXPECT_EQ(entry.value("lun", -1), 1) << entry.dump();
        EXPECT_NE(entry.value("via", ""), "hid") << entry.dump();
    }

    // The request's own mistakes, and a process without raw I/O rights.
    sg_io_hdr_t bad;
    std::vector<std::uint8_t> cdb{0x12, 0, 0, 0, 36, 0};
    bad = sg_io_hdr_t{};
    // Only the interface id is wrong, and that alone makes the ioctl fail with EINVAL.
    bad.interface_id = 'Q';
    bad.cmdp = cdb.data();
    bad.cmd_len = 6;
    bad.dxfer_direction = SG_DXFER_NONE;
    int err = 0;
    EXPECT_EQ(kernel().ioctl(fd, SG_IO, &bad, err), -1);
    EXPECT_EQ(err, EINVAL);
    // rawIo false stands for a process without raw I/O rights. The right is given back so the
    // commands below can run.
    kernel().rawIo = false;
    EXPECT_EQ(sgIo(fd, {0x12, 0, 0, 0, 96, 0}, h, data, SG_DXFER_FROM_DEV), EPERM);
    kernel().rawIo = true;

    // A command that never reached the drive: the host adapter's status says why.
    struct Fault {
        emulator::FaultAction action;
        std::uint16_t hostStatus;
    } faults[] = {{emulator::FaultAction::Transport, 0x07}, {emulator::FaultAction::Unplug, 0x01}};
    for (const auto& f : faults) {
        SCOPED_TRACE(emulator::faultActionName(f.action));
        emulator::FaultRule rule;
        rule.action = f.action;
        store.addFault("SN-A", rule);
        // The ioctl itself succeeds with SCSI status 0 and the whole buffer left over; only
        // host_status and SG_INFO_CHECK show that the command failed.
        ASSERT_EQ(sgIo(fd, {0x12, 0, 0, 0, 96, 0}, h, data, SG_DXFER_FROM_DEV), 0);
        EXPECT_EQ(h.host_status, f.hostStatus);
        EXPECT_EQ(h.status, 0);
        EXPECT_EQ(h.resid, static_cast<int>(data.size()));
        EXPECT_EQ(h.info & SG_INFO_CHECK, 1u);
    }
    kernel().close(fd);
}

TEST_F(StandInKernelTest, AFatLunIsMountedUntilUnmountedAndHeldOffExclusiveOpens)
{
    const auto fat = mkfs(1024);
    struct Case {
        const char* name;
        bool partitioned;
        const char* mounted;  // the node mounted
        const char* dev;      // its number in mountinfo
    } cases[] = {
        {"whole LUN", false, "/dev/sdc", "8:32"},
        {"partition", true, "/dev/sdc1", "8:33"},
    };
    // Each case uses a fresh serial, SN-0 then SN-1, and removes its drive at the end, so both
    // cases see the same node names.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serial = "SN-" + std::to_string(n++);
        store.create(testsupport::SmallDrive(7, serial), true);
        // sda and sda1 belong to the system disk; the new drive's two LUNs are sdb and sdc, and
        // bus holds the usbfs nodes.
        EXPECT_EQ(kernel().listFolder("/dev"), (std::vector<std::string>{"bus", "sda", "sda1", "sdb", "sdc"}));
        const std::string point = "/media/corvane/" + serial + "-1";
        EXPECT_EQ(read("/proc/self/mountinfo").find(point), std::string::npos) << "nothing to mount yet";

        if (c.partitioned) {
            std::vector<std::uint8_t> mbr(512);
            // Partition entry 1 of the MBR starts at byte 446. Type 0x06 sits at offset 4, the
            // start LBA little-endian at offset 8 (0x0800 = 2048), and the length at offset 12:
            // 2048 sectors, the image's 1 MiB. 0x55AA at byte 510 marks the table valid.
            mbr[446 + 4] = 0x06;
            mbr[446 + 8] = 0x00, mbr[446 + 9] = 0x08;  // start 2048
            mbr[446 + 12] = 0x00, mbr[446 + 13] = 0x08;  // 2048 sectors
            mbr[510] = 0x55, mbr[511] = 0xAA;
            writeLun("/dev/sdc", 0, mbr);
            // The FAT goes at the partition's first sector, so sdc1 holds the file system and the
            // whole LUN does not.
            writeLun("/dev/sdc", 2048, fat);
            EXPECT_EQ(read("/sys/block/sdc/sdc1/start"), "2048\n");
        } else {
            writeLun("/dev/sdc", 0, fat);
        }
        const std::string mountinfo = read("/proc/self/mountinfo");
        // In mountinfo the device number and root / come before the mount point, and the type and
        // source follow " - ". A partition's minor is its disk's plus one.
        EXPECT_NE(mountinfo.find(std::string(" ") + c.dev + " / " + point + " "), std::string::npos) << mountinfo;
        EXPECT_NE(mountinfo.find(std::string(" - vfat ") + c.mounted + " "), std::string::npos) << mountinfo;
        EXPECT_EQ(standIn.mountPoint(serial, 1), point);
        struct statvfs size {};
        int err = 0;
        ASSERT_TRUE(kernel().fileSystemSize(point, size, err));
        // The size lies between 1000 KiB and 1 MiB: the 1024 KiB image less its FAT structures.
        EXPECT_GT(size.f_frsize * size.f_blocks, 1000u * 1024) << "a 1 MiB FAT less its tables";
        EXPECT_LT(size.f_frsize * size.f_blocks, 1024u * 1024);
        EXPECT_EQ(size.f_bfree, size.f_blocks) << "an empty file system";

        // A mounted node refuses O_EXCL opens, and so does the whole disk holding a mounted
        // partition.
        EXPECT_EQ(openError("/dev/sdc", O_RDWR | O_EXCL), EBUSY) << "mounted";
        EXPECT_EQ(openError(c.mounted, O_RDWR | O_EXCL), EBUSY) << "mounted";
        // A user's unmount goes through udisks; a plain umount2 needs the rights.
        kernel().rawIo = false;
        EXPECT_EQ(kernel().unmount(point, 0, err), -1);
        EXPECT_EQ(err, EPERM);
        // The mounted node is named with -b; the other option is allowed before it.
        EXPECT_EQ(kernel().run({"udisksctl", "unmount", "--no-user-interaction", "-b", c.mounted}, err), 0);
        EXPECT_EQ(read("/proc/self/mountinfo").find(point), std::string::npos);
        EXPECT_EQ(kernel().run({"udisksctl", "unmount", "-b", c.mounted}, err), 1) << "no longer mounted";

        // An O_EXCL hold on the whole disk also blocks O_EXCL opens of itself and of its
        // partition.
        const int held = open("/dev/sdc", O_RDWR | O_EXCL);
        EXPECT_EQ(openError(c.mounted, O_RDWR | O_EXCL), EBUSY) << "held by another O_EXCL descriptor";
        EXPECT_EQ(openError("/dev/sdc", O_RDWR), 0) << "a plain open is no claim";
        kernel().close(held);
        EXPECT_EQ(openError("/dev/sdc", O_RDWR | O_EXCL), 0);

        // Plugged in again, it is mounted again.
        kernel().rawIo = true;
        store.unplug(serial);
        store.plug(serial);
        EXPECT_EQ(standIn.mountPoint(serial, 1), point);
        EXPECT_EQ(kernel().unmount(point, 0, err), 0);
        EXPECT_EQ(kernel().unmount(point, 0, err), -1);
        EXPECT_EQ(err, EINVAL);
        store.remove(serial);
    }
}

TEST_F(StandInKernelTest, StringReadsThroughUsbfsSwitchTheDriveWhichComesBackWithItsHidCollection)
{
    store.create(testsupport::SmallDrive(7, "SN-A"), true);
    const int fd = open("/dev/bus/usb/001/002");
    DeviceNode id;
    int err = 0;
    ASSERT_TRUE(kernel().deviceOf(fd, id, err));
    // Usbfs nodes take major 189 and minor (bus - 1) * 128 + device - 1, which is 1 here.
    EXPECT_EQ(id.major, 189u);
    EXPECT_EQ(id.minor, 1u);

    // wValue 0x0100 asks for the device descriptor; bytes 8 and 9 hold the vendor id
    // little-endian.
    const auto device = descriptor(fd, 0x0100, err);
    ASSERT_EQ(device.size(), 18u);
    EXPECT_EQ(device[8] | (device[9] << 8), 0x3C7A);
    descriptor(fd, 0x03FF, err);
    EXPECT_EQ(err, EPIPE) << "a string the drive does not have stalls";

    // Each of the six string reads is answered with err 0; after the last one the store shows HID
    // mode.
    for (std::uint8_t index : {5, 5, 6, 6, 5, 5}) {
        EXPECT_FALSE(descriptor(fd, std::uint16_t(0x0300 | index), err).empty());
        EXPECT_EQ(err, 0);
    }
    // Away re-enumerating: gone from the tree, its descriptors dead.
    EXPECT_TRUE(store.get("SN-A").state.hidMode);
    // The node still belongs to the incarnation from before the switch, so even a device
    // descriptor read gives ENODEV.
    descriptor(fd, 0x0100, err);
    EXPECT_EQ(err, ENODEV);
    kernel().close(fd);
    EXPECT_EQ(kernel().canonical("/sys/bus/usb/devices/1-1"), "");
    EXPECT_TRUE(kernel().listFolder("/sys/class/hidraw").empty());
    EXPECT_EQ(openError("/dev/sdb", O_RDWR), ENOENT);

    // Once the virtual clock passes the re-enumeration time, the drive is back on 1-1 with its
    // HID-mode product id.
    clock.advance(emulator::kReenumerationMs);
    const std::uint16_t pid = emulator::hidModeProductId(store.get("SN-A").config);
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04x\n", pid);
    EXPECT_EQ(read("/sys/bus/usb/devices/1-1/idProduct"), expected);
    EXPECT_EQ(read("/sys/bus/usb/devices/1-1:1.1/bInterfaceClass"), "03\n");
    char hid[32];
    // The HID device is named by bus type 0003, vendor and product in upper-case hex, and instance
    // 0001.
    std::snprintf(hid, sizeof hid, "0003:3C7A:%04X.0001", pid);
    const std::string collection = std::string(kUsb1) + "/1-1/1-1:1.1/" + hid;
    EXPECT_EQ(kernel().canonical("/sys/class/hidraw/hidraw0"), collection + "/hidraw/hidraw0");
    const auto report = emulator::hidReportDescriptor();
    EXPECT_EQ(read(collection + "/report_descriptor"), std::string(report.begin(), report.end()));
    ASSERT_TRUE(kernel().deviceOf("/dev/hidraw0", id, err));
    EXPECT_EQ(id.major, 240u);
    EXPECT_EQ(id.minor, 0u);
    // hidraw0 is a character node, not a block node.
    EXPECT_FALSE(id.block);
    EXPECT_EQ(standIn.lunNode("SN-A", 1), "/dev/sdc") << "the storage interface is back too";
    EXPECT_EQ(standIn.hidrawNode("SN-A"), "/dev/hidraw0");
}

TEST_F(StandInKernelTest, AReportRoundTripThroughHidraw)
{
    store.create(testsupport::SmallDrive(7, "SN-A"), true);
    // HID mode is set directly in the stored state, so the drive comes up with its HID collection
    // without the usbfs switch.
    store.modifyState("SN-A", [](emulator::ControllerState& s) { s.hidMode = true; });
    const int fd = open("/dev/hidraw0");
    hidraw_devinfo info{};
    int err = 0;
    ASSERT_EQ(kernel().ioctl(fd, HIDIOCGRAWINFO, &info, err), 0);
    EXPECT_EQ(static_cast<std::uint16_t>(info.vendor), 0x3C7A);

    // INQUIRY in a "PMAP" command report: one data report, then the status report.
    std::array<std::uint8_t, 65> command{};
    command[3] = 44;  // data length
    command[7] = 1;   // data reports
    std::copy_n("PMAP", 4, command.begin() + 11);
    command[15] = 1;  // from the device
    command[17] = 0x12;
    command[17 + 4] = 44;
    // A 64-byte write lacks the leading report id and fails with EINVAL; the full 65 bytes, with
    // report id 0 in byte 0, go through.
    EXPECT_EQ(kernel().write(fd, std::span(command).first(64), err), -1) << "the report id comes first";
    EXPECT_EQ(err, EINVAL);
    ASSERT_EQ(kernel().write(fd, command, err), 65);

    short revents = 0;
    ASSERT_EQ(kernel().poll(fd, POLLIN, 1000, revents, err), 1);
    EXPECT_TRUE(revents & POLLIN);
    std::array<std::uint8_t, 64> in{};
    // Each read returns one 64-byte report without its id: first the INQUIRY data, then the status
    // report.
    ASSERT_EQ(kernel().read(fd, in, err), 64);
    const auto inquiry = emulator::inquiryData(store.get("SN-A").config, false);
    EXPECT_TRUE(std::equal(inquiry.begin(), inquiry.end(), in.begin())) << "the data without a report id";
    ASSERT_EQ(kernel().read(fd, in, err), 64);
    // kHidStatusAt counts in the 65-byte layout that includes the report id, hence the minus 1.
    EXPECT_EQ(in[emulator::kHidStatusAt - 1], 0) << "status GOOD";

    // Nothing more comes: the poll waits out its limit on the virtual clock.
    const auto before = clock.nowMs();
    // With nothing pending, poll returns 0 after moving the virtual clock forward by its whole
    // limit.
    EXPECT_EQ(kernel().poll(fd, POLLIN, 1500, revents, err), 0);
    EXPECT_EQ(clock.nowMs() - before, 1500u);
    EXPECT_EQ(kernel().read(fd, in, err), -1);
    EXPECT_EQ(err, EAGAIN);
    kernel().close(fd);
    EXPECT_EQ(emulator::readJournal(store.journalPath("SN-A")).back().value("via", ""), "hid");
}

}  // namespace
