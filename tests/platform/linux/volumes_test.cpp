// Volumes of the Linux host: opens of the LUN's block device, SG_IO pass-through, the
// exclusive lock, dismount as root and through udisksctl, device numbers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <scsi/sg.h>

#include <cerrno>

#include "platform/OsError.h"
#include "platform/linux/InterfacePaths.h"
#include "platform/linux/LinuxVolumes.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;
using platform::kInvalidHandle;
using platform::OsHandle;
namespace oserr = platform::oserr;
namespace access = platform::access;

// Read plus write, used as the default access of the fixture's open.
constexpr std::uint32_t kReadWrite = access::kGenericRead | access::kGenericWrite;
// Read plus write sharing, the default share of the fixture's open.
constexpr std::uint32_t kShareAll = access::kShareRead | access::kShareWrite;

class LinuxVolumesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.systemDisk();
        tree.rootHub(1, "0000:00:14.0", 8);
        lxtest::MadeUpDrive made;
        // sr0 (11:0) and sdb (8:16) come back as states in the same order; letter D reaches the
        // CD-ROM and E the disk.
        made.luns = {{"sr0", 11, 0, true}, {"sdb", 8, 16, false, true}};
        auto states = tree.drive(made);
        cdrom = states[0];
        disk = states[1];
    }
    void TearDown() override { EXPECT_EQ(kernel.openDescriptors(), 0u); }

    // A successful open must report error 0; every attempt leaves its error in lastError.
    OsHandle open(char letter, std::uint32_t accessMask = kReadWrite, std::uint32_t share = kShareAll)
    {
        int osError = -1;
        const OsHandle h = volumes.open(letter, accessMask, share, 0, osError);
        if (h != kInvalidHandle) {
            EXPECT_EQ(osError, 0);
        }
        lastError = osError;
        return h;
    }
    void mountDisk()
    {
        // Both the tree's mount table and the block state are set, so the two views agree that
        // 8:17 is mounted.
        tree.mount(8, 17, "/media/corvane/CV00000001-1", lxtest::fileSystem(100, 50));
        disk->mounted = true;
    }

    testsupport::FakeKernel kernel;
    lxtest::LinuxTree tree{kernel};
    StorageUnits units{kernel};
    LinuxVolumes volumes{kernel, units};
    std::shared_ptr<lxtest::BlockState> cdrom, disk;
    int lastError = 0;
};

TEST_F(LinuxVolumesTest, OpenTakesTheLunsNodeWithFlagsFromAccessAndShare)
{
    struct Case {
        std::uint32_t accessMask, share;
        int flags;
    };
    // Generic read alone gives O_RDONLY; any write, generic-all or maximum-allowed gives O_RDWR; a
    // share of 0 adds O_EXCL. O_NONBLOCK is present in every case.
    for (const Case& c : {Case{access::kGenericRead, kShareAll, O_RDONLY | O_NONBLOCK},
                          Case{kReadWrite, kShareAll, O_RDWR | O_NONBLOCK},
                          Case{access::kGenericRead | access::kGenericAll, kShareAll, O_RDWR | O_NONBLOCK},
                          Case{access::kMaximumAllowed, access::kShareRead, O_RDWR | O_NONBLOCK},
                          Case{kReadWrite, 0, O_RDWR | O_NONBLOCK | O_EXCL}}) {
        EXPECT_EQ(volumeOpenFlags(c.accessMask, c.share), c.flags);
        const OsHandle h = open('E', c.accessMask, c.share);
        ASSERT_NE(h, kInvalidHandle);
        EXPECT_EQ(disk->lastFlags, c.flags);
        // One descriptor per handle, released by close before the next case.
        EXPECT_EQ(kernel.openDescriptors(), 1u);
        volumes.close(h);
    }
    // Sharing nothing fails while the LUN is mounted; a letter not present is not found.
    mountDisk();
    // An exclusive open of a mounted LUN is refused and maps to a sharing violation.
    EXPECT_EQ(open('E', kReadWrite, 0), kInvalidHandle);
    EXPECT_EQ(lastError, oserr::kSharingViolation);
    // No unit has letter F.
    EXPECT_EQ(open('F'), kInvalidHandle);
    EXPECT_EQ(lastError, oserr::kFileNotFound);
    // The system disk is there, but not for an unprivileged process.
    EXPECT_EQ(open('C'), kInvalidHandle);
    EXPECT_EQ(lastError, oserr::kAccessDenied);
}

TEST_F(LinuxVolumesTest, PassThroughIsSgIoOnTheNode)
{
    std::vector<std::uint8_t> seen;
    // Plays the kernel's SG_IO: without rawIo it fails with EPERM, otherwise it records the
    // command and writes a reply.
    disk->sgIo = [&](void* argument, int& err) {
        auto* h = static_cast<sg_io_hdr_t*>(argument);
        if (!kernel.rawIo) {
            err = EPERM;
            return -1;
        }
        seen.assign(h->cmdp, h->cmdp + h->cmd_len);
        auto* data = static_cast<std::uint8_t*>(h->dxferp);
        data[0] = 0x5A;
        h->status = 2;
        h->sbp[0] = 0x70;
        h->sbp[2] = 0x05;
        h->sb_len_wr = 18;
        // 96 - 36 leaves a residue of 60, so 36 bytes count as transferred.
        h->resid = static_cast<int>(h->dxfer_len) - 36;
        return 0;
    };
    std::uint8_t data[96] = {};
    platform::PassThroughRequest request;
    request.cdb = {0x12, 0, 0, 0, 96};
    request.cdbLength = 6;
    request.direction = platform::Direction::FromDevice;
    request.data = data;

    const OsHandle h = open('E');
    auto out = volumes.passThrough(h, request);
    EXPECT_EQ(out.osError, 0);
    // cdbLength 6 sends six bytes; the sixth is the zero the request's cdb holds past 0x12 0 0 0
    // 96.
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x12, 0, 0, 0, 96, 0}));
    EXPECT_EQ(data[0], 0x5A);
    EXPECT_EQ(out.scsiStatus, 2);
    EXPECT_EQ(out.senseLength, 18);
    EXPECT_EQ(out.sense[2], 0x05);
    EXPECT_EQ(out.bytesTransferred, 36u);

    kernel.rawIo = false;
    // The EPERM from the hook maps to access denied.
    EXPECT_EQ(volumes.passThrough(h, request).osError, oserr::kAccessDenied);
    // The CD-ROM's node knows no SG_IO here: the refusal is mapped, not a status.
    const OsHandle cd = open('D');
    EXPECT_EQ(volumes.passThrough(cd, request).osError, oserr::kNotSupported);
    // Without data access, and on an interface handle, nothing reaches the device.
    const OsHandle none = open('E', access::kNone);
    // A handle opened with no access is refused before the ioctl runs.
    EXPECT_EQ(volumes.passThrough(none, request).osError, oserr::kAccessDenied);
    int osError = 0;
    // A handle from an interface path is not a volume data handle and gives invalid handle, as
    // does 0x7777, which no open returned.
    const OsHandle byPath = volumes.openPath(storageInterfacePath(units.current()->usb[1]), 0, 0, osError);
    EXPECT_EQ(volumes.passThrough(byPath, request).osError, oserr::kInvalidHandle);
    EXPECT_EQ(volumes.passThrough(0x7777, request).osError, oserr::kInvalidHandle);
    for (OsHandle handle : {h, cd, none, byPath})
        volumes.close(handle);
}

TEST_F(LinuxVolumesTest, LockIsASecondExclusiveDescriptor)
{
    const OsHandle a = open('E');
    const OsHandle b = open('E');
    // Locking the same handle twice succeeds and still holds one exclusive descriptor.
    EXPECT_EQ(volumes.lock(a), 0);
    EXPECT_EQ(volumes.lock(a), 0);
    EXPECT_EQ(disk->exclusive, 1);
    EXPECT_EQ(volumes.lock(b), oserr::kAccessDenied);  // EBUSY: someone holds it
    EXPECT_EQ(volumes.unlock(a), 0);
    EXPECT_EQ(volumes.unlock(a), 158);  // not locked
    EXPECT_EQ(volumes.lock(b), 0);
    // The lock held by b ends with its handle.
    volumes.close(b);  // closing a locked handle lets the lock go
    EXPECT_EQ(disk->exclusive, 0);
    const OsHandle none = open('E', access::kNone);
    // A no-access handle: lock is an invalid function and dismount is denied.
    EXPECT_EQ(volumes.lock(none), oserr::kInvalidFunction);
    EXPECT_EQ(volumes.dismount(none), oserr::kAccessDenied);
    EXPECT_EQ(volumes.lock(0x7777), oserr::kInvalidHandle);
    volumes.close(a);
    volumes.close(none);
}

TEST_F(LinuxVolumesTest, LockOfAMountedLunCompletesWhenDismountUnmountsIt)
{
    mountDisk();
    std::vector<std::string> unmounted;
    // Records each unmount target with its flags and clears the mount from both the tree and the
    // block state.
    kernel.onUnmount = [&](const std::string& target, int flags, int&) {
        unmounted.push_back(target + " " + std::to_string(flags));
        tree.unmount(target);
        disk->mounted = false;
        return 0;
    };
    const OsHandle a = open('E');
    const OsHandle b = open('E');
    // The lock reports success even though the mount keeps the exclusive descriptor from being
    // taken yet.
    EXPECT_EQ(volumes.lock(a), 0);
    EXPECT_EQ(disk->exclusive, 0);  // the mount still holds it
    EXPECT_EQ(volumes.dismount(a), 0);
    EXPECT_EQ(unmounted, std::vector<std::string>{"/media/corvane/CV00000001-1 0"});
    // Once the unmount succeeds the pending lock takes its exclusive descriptor, so b's lock fails
    // next.
    EXPECT_EQ(disk->exclusive, 1);
    EXPECT_EQ(volumes.lock(b), oserr::kAccessDenied);
    EXPECT_EQ(volumes.dismount(a), 0);  // nothing left to unmount
    EXPECT_EQ(unmounted.size(), 1u);
    EXPECT_EQ(volumes.unlock(a), 0);
    // Unlocking releases the exclusive descriptor.
    EXPECT_EQ(disk->exclusive, 0);

    // A file system that will not let go fails the dismount.
    mountDisk();
    kernel.onUnmount = [](const std::string&, int, int& err) {
        err = EBUSY;
        return -1;
    };
    // The unmount fails with EBUSY, and dismount reports an error.
    EXPECT_NE(volumes.dismount(a), 0);
    volumes.close(a);
    volumes.close(b);
}

TEST_F(LinuxVolumesTest, WithoutRawIoDismountAsksUdisks)
{
    mountDisk();
    kernel.rawIo = false;
    std::vector<std::vector<std::string>> runs;
    int status = 1;
    // Records every command line and returns status as its exit code.
    kernel.onRun = [&](const std::vector<std::string>& argv, int&) {
        runs.push_back(argv);
        return status;
    };
    // Fails the test if a direct unmount is attempted without raw I/O rights.
    kernel.onUnmount = [](const std::string&, int, int& err) {
        ADD_FAILURE() << "unmounted without rights";
        err = EPERM;
        return -1;
    };
    const OsHandle h = open('E');
    // A nonzero exit from udisksctl maps to access denied.
    EXPECT_EQ(volumes.dismount(h), oserr::kAccessDenied);  // udisksctl refused
    status = 0;
    EXPECT_EQ(volumes.dismount(h), 0);
    const std::vector<std::string> expected{"udisksctl", "unmount", "--no-user-interaction", "-b", "/dev/sdb1"};
    ASSERT_EQ(runs.size(), 2u);
    // udisksctl gets the partition node /dev/sdb1 of the mount, not the whole disk.
    EXPECT_EQ(runs[1], expected);
    kernel.onRun = [](const std::vector<std::string>&, int& err) {
        err = ENOENT;
        return -1;
    };
    // A command that cannot be started with ENOENT maps to file not found.
    EXPECT_EQ(volumes.dismount(h), oserr::kFileNotFound);  // no udisksctl on the system
    volumes.close(h);
}

TEST_F(LinuxVolumesTest, DeviceNumberIsTheSameByLetterAndByInterface)
{
    const auto table = units.current();
    for (char letter : {'D', 'E'}) {
        const StorageUnit& unit = *table->byLetter(letter);
        int osError = 0;
        // A handle opened by letter with no access and no sharing still answers deviceNumber.
        const OsHandle byLetter = open(letter, access::kNone, 0);
        const OsHandle byPath = volumes.openPath(storageInterfacePath(unit), 0, 0, osError);
        ASSERT_NE(byPath, kInvalidHandle);
        platform::StorageDeviceNumber a, b;
        EXPECT_EQ(volumes.deviceNumber(byLetter, a), 0);
        EXPECT_EQ(volumes.deviceNumber(byPath, b), 0);
        EXPECT_EQ(a.deviceType, unit.cdrom ? platform::kFileDeviceCdRom : platform::kFileDeviceDisk);
        EXPECT_EQ(a.deviceNumber, b.deviceNumber);
        // Both opens report partition 0 for the LUN as a whole.
        EXPECT_EQ(a.partitionNumber, 0u);
        EXPECT_EQ(b.partitionNumber, 0u);
        volumes.close(byLetter);
        volumes.close(byPath);
    }
    platform::StorageDeviceNumber cd, sd;
    ASSERT_NE(table->byLetter('D'), nullptr);
    // storageNumberOf gives the number straight from the unit; the CD-ROM and the disk get
    // different ones.
    cd = storageNumberOf(*table->byLetter('D'));
    sd = storageNumberOf(*table->byLetter('E'));
    EXPECT_NE(cd.deviceNumber, sd.deviceNumber);
    int osError = 0;
    // An interface path that matches no unit is not found.
    EXPECT_EQ(volumes.openPath("\\\\?\\usbstor#disk&ven_x#y&0#{z}", 0, 0, osError), kInvalidHandle);
    EXPECT_EQ(osError, oserr::kFileNotFound);
}

}  // namespace
