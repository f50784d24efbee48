// Device interfaces of the Linux host, read back the SDK's way: storage paths parsed for serial
// and LUN, parent ids for vendor and product, and whole volume matching over the backend.
#include <gtest/gtest.h>

#include <memory>

#include "platform/linux/LinuxHost.h"
#include "sdk/discovery/VolumeMatching.h"
#include "tests/platform/linux/LinuxTree.h"

namespace {

using namespace platform::linuxhost;
using platform::InterfaceClass;

// The host takes ownership of the FakeKernel. The fixture keeps a raw pointer so tests can still
// reach the kernel. The pointer stays valid as long as host lives.
class LinuxInterfacesTest : public ::testing::Test {
protected:
    LinuxInterfacesTest()
    {
        auto owned = std::make_unique<testsupport::FakeKernel>();
        // The pointer is taken before the move, because owned is empty afterwards.
        kernel = owned.get();
        host = std::make_unique<LinuxHost>(std::move(owned), std::make_unique<platform::RealClock>(), "");
        // Members are destroyed in reverse order, so tree goes before host and the kernel it
        // refers to.
        tree = std::make_unique<lxtest::LinuxTree>(*kernel);
        tree->systemDisk();
        tree->rootHub(1, "0000:00:14.0", 8);
        tree->rootHub(2, "0000:00:14.1", 4);
    }
    // Listing interfaces and matching volumes must close every node they open.
    void TearDown() override { EXPECT_EQ(kernel->openDescriptors(), 0u); }

    std::vector<platform::DeviceInterface> list(InterfaceClass cls)
    {
        std::vector<platform::DeviceInterface> out;
        // The result is checked, but out is returned either way. A failed list then also shows up
        // in the size checks that follow.
        EXPECT_TRUE(host->deviceInterfaces().list(cls, out));
        return out;
    }

    testsupport::FakeKernel* kernel = nullptr;
    std::unique_ptr<LinuxHost> host;
    std::unique_ptr<lxtest::LinuxTree> tree;
};

TEST_F(LinuxInterfacesTest, StoragePathsGiveSerialAndLunBackToTheSdk)
{
    lxtest::MadeUpDrive a;
    a.usbName = "1-2";
    // The blank in the serial comes back as '_' and in lowercase in the path, so it reads
    // "cv0a_7".
    a.serial = "CV0A 7";  // a blank becomes '_'
    a.luns = {{"sr0", 11, 0, true}, {"sdb", 8, 16}, {"sdc", 8, 32}};
    tree->drive(a);
    lxtest::MadeUpDrive b;
    b.usbName = "1-1";
    b.host = 3;
    b.serial = "CV0B";
    b.productId = 0xE001;
    b.luns = {{"sdd", 8, 48}};
    tree->drive(b);

    const auto disks = list(InterfaceClass::Disk);
    const auto cdroms = list(InterfaceClass::CdRom);
    // The disks are in port order: b at "1-1" comes before a at "1-2", so disks[0] belongs to b.
    ASSERT_EQ(disks.size(), 3u);
    ASSERT_EQ(cdroms.size(), 1u);
    EXPECT_EQ(cdroms[0].path,
              "\\\\?\\usbstor#cdrom&ven_corvane&prod_secure_cd&rev_1.00#cv0a_7&0#{53f56308-b6bf-11d0-94f2-00a0c91efb8b}");
    // The instance id is the path in uppercase. The "&0" after the serial is the LUN, as the loop
    // below parses it back.
    EXPECT_EQ(cdroms[0].instanceId, "USBSTOR\\CDROM&VEN_CORVANE&PROD_SECURE_CD&REV_1.00\\CV0A_7&0");
    EXPECT_EQ(cdroms[0].parentInstanceId, "USB\\VID_3C7A&PID_1001\\CV0A_7");
    EXPECT_EQ(disks[0].parentInstanceId, "USB\\VID_3C7A&PID_E001\\CV0B");

    struct Case {
        const platform::DeviceInterface& i;
        const char* serial;
        unsigned lun;
    };
    for (const Case& c : {Case{disks[0], "cv0b", 0}, Case{disks[1], "cv0a_7", 1}, Case{disks[2], "cv0a_7", 2},
                          Case{cdroms[0], "cv0a_7", 0}}) {
        char serial[64] = {};
        // The preset 99 shows that the parse writes the LUN, including a LUN of 0.
        std::uint8_t lun = 99;
        EXPECT_EQ(getSN_LUN_from_PartitionPath(c.i.path.c_str(), serial, &lun), 0) << c.i.path;
        EXPECT_STREQ(serial, c.serial);
        EXPECT_EQ(lun, c.lun) << c.i.path;
        // Disk and CD-ROM paths alike end in a class GUID with this prefix.
        EXPECT_NE(c.i.path.find("{53f5630"), std::string::npos);
    }
}

// Both drives share vendor 0x3C7A and product 0x1001, so only the serial picks a. "other" at "1-1"
// takes D:, which leaves E: for a's sr0 and F: for its partitioned sdb.
TEST_F(LinuxInterfacesTest, VolumeMatchingFindsTheLettersOfEachLun)
{
    lxtest::MadeUpDrive a;
    a.usbName = "1-3";
    a.serial = "CV00000042";
    a.luns = {{"sr0", 11, 0, true}, {"sdb", 8, 16, false, true}};
    tree->drive(a);
    lxtest::MadeUpDrive other;
    other.usbName = "1-1";
    other.host = 3;
    other.serial = "CV00000007";
    other.luns = {{"sdc", 8, 32}};
    tree->drive(other);

    platform::ScopedPlatform scoped(*host);
    VolumeQuery query;
    query.vendorId = 0x3C7A;
    query.productId = 0x1001;
    // snprintf is bounded by the field's size and always writes a terminator.
    std::snprintf(query.serial, sizeof query.serial, "CV00000042");
    EXPECT_EQ(MatchVolumes(query), 0);
    // Both of a's LUNs match, and the partitioned LUN counts once.
    EXPECT_EQ(query.count, 2);
    EXPECT_EQ(query.driveLetters[0], 'E');  // 1-1 comes first and takes D:
    EXPECT_EQ(query.driveLetters[1], 'F');
}

TEST_F(LinuxInterfacesTest, HidAndHostControllerInterfaces)
{
    lxtest::MadeUpDrive a;
    a.usbName = "1-4";
    a.serial = "CV00000042";
    a.productId = 0xE001;
    a.hidraw = 3;
    a.luns = {{"sdb", 8, 16}};
    tree->drive(a);
    // A hidraw node that is not on USB is no interface.
    kernel->addFile("/sys/devices/platform/i2c/0018:04F3:3195.0001/hidraw/hidraw0/dev", "240:0\n");
    // This hidraw node sits under an i2c device, not USB, so the list below has only the drive's
    // collection.
    kernel->addLink("/sys/class/hidraw/hidraw0", "/sys/devices/platform/i2c/0018:04F3:3195.0001/hidraw/hidraw0");

    const auto hid = list(InterfaceClass::Hid);
    ASSERT_EQ(hid.size(), 1u);
    // The path is lowercase, with the serial inside the instance segment. The instance id carries
    // the same parts in uppercase, and the parent is the USB device.
    EXPECT_EQ(hid[0].path, "\\\\?\\hid#vid_3c7a&pid_e001#7&cv00000042&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    EXPECT_EQ(hid[0].instanceId, "HID\\VID_3C7A&PID_E001\\7&CV00000042&0&0001");
    EXPECT_EQ(hid[0].parentInstanceId, "USB\\VID_3C7A&PID_E001\\CV00000042");

    const auto controllers = list(InterfaceClass::UsbHostController);
    // There is one controller per root hub, and their paths name usb1 and usb2.
    ASSERT_EQ(controllers.size(), 2u);
    EXPECT_NE(controllers[0].path, controllers[1].path);
    EXPECT_NE(controllers[0].path.find("usb1"), std::string::npos);
    EXPECT_NE(controllers[1].path.find("usb2"), std::string::npos);
}

}  // namespace
