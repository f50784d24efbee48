// The emulated host: drive letters, drive types, volumes with Windows locking rules, device
// numbers and interfaces, the mount check, rights.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "emulator/FileLock.h"
#include "platform/OsError.h"
#include "platform/emulated/EmulatedPlatform.h"
#include "platform/emulated/HostRights.h"
#include "sdk/commands/CSCSICommander.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TempDir.h"

namespace {

using platform::DriveType;
namespace oserr = platform::oserr;
// Generic read plus generic write, the access most of these tests open volumes with; access::kNone
// is used where only the device number is wanted.
constexpr std::uint32_t kReadWrite = platform::access::kGenericRead | platform::access::kGenericWrite;

class Host : public StandInFixture {
protected:
    // Both accessors go through platform::current(), so they reach the platform the fixture has in
    // place, and devices created through store() show up there.
    platform::Drives& drives() { return platform::current().drives(); }
    platform::Volumes& volumes() { return platform::current().volumes(); }

    // Returns kInvalidHandle and sets osError on failure; the fixed 3 and 0 are handed to
    // Volumes::open as they are.
    platform::OsHandle openVolume(char letter, int& osError, std::uint32_t access = kReadWrite)
    {
        return volumes().open(letter, access, 3, 0, osError);
    }

    // A FAT file system of `sectors` sectors made by mkfs.fat, as bytes.
    std::vector<std::uint8_t> mkfs(std::uint32_t sectors)
    {
        // The image is removed first so mkfs.fat -C can create it afresh; mkfs.fat takes its size
        // in 1 KiB blocks, hence sectors / 2, so 32768 sectors become 16384 blocks, or 16 MiB.
        const std::string file = dir() + "/fs.img";
        std::remove(file.c_str());
        const std::string command = "mkfs.fat -C " + file + " " + std::to_string(sectors / 2) + " >/dev/null";
        // A failing mkfs.fat only records a test failure; the function still reads and returns
        // whatever the file holds, possibly nothing.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(file, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Writes the bytes from `sector` on through SCSI commands addressed by drive letter, 64
    // sectors (32 KiB) per command, so a 16 MiB image takes 512 commands; count is rounded down,
    // so bytes past the last whole 512-byte sector are not written.
    void writeThrough(char letter, std::uint32_t sector, const std::vector<std::uint8_t>& bytes)
    {
        CSCSICommander d{letter, kNullHandle};
        for (std::size_t done = 0; done < bytes.size(); done += 64 * 512) {
            const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::size_t>(64 * 512, bytes.size() - done) / 512);
            // The ASSERT returns only from writeThrough, so the calling test goes on after a
            // failed write.
            ASSERT_EQ(d.WriteSectors(sector + static_cast<std::uint32_t>(done / 512), count, bytes.data() + done, 0, 1), 0);
        }
    }
};

TEST_F(Host, LettersFollowPlugOrderOnePerLun)
{
    // Bit n of the mask stands for letter 'A' + n, so 1u << 2 is C: and 1u << 6 is G:.
    EXPECT_EQ(drives().logicalDrives(), 1u << 2);  // only C:
    EXPECT_EQ(drives().driveType('C'), DriveType::Fixed);

    // The type-7 drive takes two letters (D: and E:), and the type-21 drive with its CD-ROM area
    // takes the next two, F: as the CD-ROM and G: as a removable disk, which gives the five bits
    // checked below.
    const std::string a = store().create(smallDrive(7, "A1"), true);
    auto cd = smallDrive(21, "B1");
    cd.apSectors = 4 * 2048;
    const std::string b = store().create(cd, true);
    EXPECT_EQ(drives().logicalDrives(), (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
    // driveType takes lower-case letters as well.
    EXPECT_EQ(drives().driveType('d'), DriveType::Removable);
    EXPECT_EQ(drives().driveType('F'), DriveType::CdRom);
    EXPECT_EQ(drives().driveType('G'), DriveType::Removable);
    EXPECT_EQ(drives().driveType('H'), DriveType::NoRootDir);

    // Pulled out, its letters go; the next device plugged gets the lowest free ones.
    store().unplug(a);
    EXPECT_EQ(drives().driveType('D'), DriveType::NoRootDir);
    // With A1 out, D: and E: are free; the one-letter type-8 drive takes D:, and A1 plugged back
    // gets the lowest free ones, E: and then H:, since F: and G: still belong to B1.
    const std::string c = store().create(smallDrive(8, "C1"), true);
    EXPECT_EQ(store().get(c).state.letters, std::vector<std::string>{"D"});
    store().plug(a);
    EXPECT_EQ(store().get(a).state.letters, (std::vector<std::string>{"E", "H"}));
}

TEST_F(Host, VolumeLockingFollowsWindowsRules)
{
    store().create(smallDrive(), true);
    int osError = 0;
    // Two read-write opens of the same volume both succeed; only the lock looks at other open
    // handles.
    auto first = openVolume('E', osError);
    auto second = openVolume('E', osError);
    ASSERT_NE(first, platform::kInvalidHandle);
    ASSERT_NE(second, platform::kInvalidHandle);

    // Held open by another handle: no lock.
    EXPECT_EQ(volumes().lock(first), oserr::kAccessDenied);
    volumes().close(second);
    // With the second handle closed, first is the only open one and may lock; dismount then works
    // on the locked volume.
    EXPECT_EQ(volumes().lock(first), 0);
    EXPECT_EQ(volumes().dismount(first), 0);
    // Locked: nobody else opens it, but commands go through the locking handle.
    EXPECT_EQ(openVolume('E', osError), platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kAccessDenied);
    // A commander made with letter 0 and a handle sends its commands on that handle instead of
    // opening a letter.
    CSCSICommander onHandle{0, first};
    std::uint8_t sense[32] = {};
    EXPECT_EQ(onHandle.TestUnitReady(sense), 0);
    // An open without data access (for the device number) is still allowed.
    auto query = openVolume('E', osError, platform::access::kNone);
    EXPECT_NE(query, platform::kInvalidHandle);
    volumes().close(query);

    EXPECT_EQ(volumes().unlock(first), 0);
    // Unlocking twice does not succeed twice: the second call gives 158.
    EXPECT_EQ(volumes().unlock(first), 158);  // not locked
    auto again = openVolume('E', osError);
    EXPECT_NE(again, platform::kInvalidHandle);
    volumes().close(again);
    // Another program finds the volume held while a handle is open, and free once none is.
    const std::string volumeLock = store().volumeLockPath("SN0001", 1);
    EXPECT_FALSE(emulator::FileLock(volumeLock, emulator::FileLock::Mode::Exclusive, false).held());
    volumes().close(first);
    EXPECT_TRUE(emulator::FileLock(volumeLock, emulator::FileLock::Mode::Exclusive, false).held());
    // After close the handle value is stale, and lock answers kInvalidHandle instead of acting on
    // it.
    EXPECT_EQ(volumes().lock(first), oserr::kInvalidHandle);
    EXPECT_EQ(openVolume('Q', osError), platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kFileNotFound);
}

TEST_F(Host, AVolumeHeldOpenByAnotherProcessCannotBeLocked)
{
    const std::string serial = store().create(smallDrive(), true);
    // The pipe makes the parent wait until the child holds its shared lock, so the lock attempt
    // below cannot run before that hold exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child acts as another program with the volume open: it takes a shared FileLock on
        // the volume's lock path, reports whether it got it, then pauses until killed; _exit keeps
        // it from running the parent's exit handlers and test teardown.
        emulator::FileLock hold(store().volumeLockPath(serial, 1), emulator::FileLock::Mode::Shared, false);
        const char ok = hold.held() ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    int osError = 0;
    auto handle = openVolume('E', osError);
    // A shared hold from another process refuses the lock just as a second handle in this process
    // does.
    EXPECT_EQ(volumes().lock(handle), oserr::kAccessDenied);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(volumes().lock(handle), 0);  // the holder died and let go
    volumes().close(handle);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(Host, AChildClosingAnInheritedVolumeHandleLeavesTheParentsHold)
{
    const std::string serial = store().create(smallDrive(), true);
    int osError = 0;
    const auto handle = openVolume('E', osError);
    ASSERT_NE(handle, platform::kInvalidHandle);
    // After fork the child has its own copy of the handle; closing it there must not drop the
    // parent's hold on the lock file.
    const pid_t child = ::fork();
    if (child == 0) {
        volumes().close(handle);
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    // The exclusive probe still fails, so the parent's open handle keeps its hold.
    EXPECT_FALSE(emulator::FileLock(store().volumeLockPath(serial, 1), emulator::FileLock::Mode::Exclusive, false).held());
    volumes().close(handle);
}

TEST_F(Host, UnpluggedDeviceFailsItsOpenHandles)
{
    const std::string serial = store().create(smallDrive(), true);
    int osError = 0;
    // D: is the secure LUN of the small drive; the handle is tied to the connection that existed
    // when it was opened.
    auto handle = openVolume('D', osError);
    CSCSICommander onHandle{0, handle};
    std::uint8_t sense[32] = {};
    ASSERT_EQ(onHandle.TestUnitReady(sense), 0);
    store().unplug(serial);
    EXPECT_EQ(onHandle.TestUnitReady(sense), oserr::kDeviceNotConnected);
    store().plug(serial);  // back, but this handle belonged to the old connection
    EXPECT_EQ(onHandle.TestUnitReady(sense), oserr::kDeviceNotConnected);
    // Once the stale handle is closed, a command addressed by letter reaches the replugged device,
    // so only the old handle stays failed.
    volumes().close(handle);
    CSCSICommander byLetter{'D', kNullHandle};
    EXPECT_EQ(byLetter.TestUnitReady(sense), 0);
}

TEST_F(Host, MountCheckNeedsAReadableFatVolume)
{
    store().create(smallDrive(), true);  // D: secure 47 units, E: public 16 units
    platform::DiskSpace space;
    // E: has no file system yet, so the mount check refuses it and mountPath gives an empty
    // string; an unused letter gives kPathNotFound, and the host's own C: passes.
    EXPECT_EQ(drives().diskFreeSpace('E', space), oserr::kUnrecognizedVolume);
    EXPECT_EQ(drives().mountPath('E'), "");
    EXPECT_EQ(drives().diskFreeSpace('Z', space), oserr::kPathNotFound);
    EXPECT_EQ(drives().diskFreeSpace('C', space), 0);

    // A partition-less FAT volume on E:.
    writeThrough('E', 0, mkfs(16 * 2048));
    ASSERT_EQ(drives().diskFreeSpace('E', space), 0);
    EXPECT_EQ(space.bytesPerSector, 512u);
    EXPECT_GE(space.totalClusters, 2u);
    EXPECT_GT(space.freeClusters, 0u);
    EXPECT_LE(space.freeClusters, space.totalClusters);
    // mountPath also takes a lower-case letter and answers with the upper-case form.
    EXPECT_EQ(drives().mountPath('e'), "E:");

    // A FAT volume in the first partition of a master boot record on D:.
    std::vector<std::uint8_t> mbr(512, 0);
    // Offset 446 is the first MBR partition entry: byte 0 is the active flag, byte 4 the partition
    // type, bytes 8 to 11 the first sector and 12 to 15 the sector count, both little-endian;
    // bytes 510 and 511 hold the boot signature.
    mbr[446] = 0x80;
    mbr[446 + 4] = 0x06;
    mbr[446 + 8] = 0x00;  // first sector 2048 (little-endian)
    mbr[446 + 9] = 0x08;
    // The count bytes 0x00 0x80 read little-endian as 0x8000, so the partition spans sectors 2048
    // to 34815, inside the 47-unit secure LUN.
    mbr[446 + 12] = 0x00;
    mbr[446 + 13] = 0x80;  // 32768 sectors
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    writeThrough('D', 0, mbr);
    // A partition table alone does not pass the mount check: it looks at what the partition holds,
    // and D: is refused until the FAT image is written at sector 2048.
    EXPECT_EQ(drives().diskFreeSpace('D', space), oserr::kUnrecognizedVolume);
    writeThrough('D', 2048, mkfs(32768));
    EXPECT_EQ(drives().diskFreeSpace('D', space), 0);

    // Locked behind the password: not ready.
    CSCSICommander d{'D', kNullHandle};
    ASSERT_EQ(d.WritePasswordAndHint(nullptr, 0, "pw", 2, nullptr, 0, false), 0);
    ASSERT_EQ(d.SubmitPassword("pw", 2, false), 0);
    EXPECT_EQ(drives().diskFreeSpace('D', space), oserr::kNotReady);
}

TEST_F(Host, DeviceNumbersAndInterfacesMatchTheVolumes)
{
    auto cd = smallDrive(21, "CDX");
    cd.apSectors = 4 * 2048;
    store().create(cd, true);  // D: CD-ROM LUN 0, E: disk LUN 1
    std::vector<platform::DeviceInterface> disks, cdroms;
    // Each list call fills its vector with the interfaces of one class; the host's own disk comes
    // first, so LUN 1 of the new drive is disks[1].
    ASSERT_TRUE(platform::current().deviceInterfaces().list(platform::InterfaceClass::Disk, disks));
    ASSERT_TRUE(platform::current().deviceInterfaces().list(platform::InterfaceClass::CdRom, cdroms));
    ASSERT_EQ(disks.size(), 2u);  // the host's own disk and LUN 1
    ASSERT_EQ(cdroms.size(), 1u);
    // The parent instance id is the drive's USB id ending in its serial, and each interface path
    // carries the serial followed by the LUN number, as "#CDX&0#" and "#CDX&1#".
    EXPECT_EQ(cdroms[0].parentInstanceId, "USB\\VID_3C7A&PID_5EC1\\CDX");
    EXPECT_NE(cdroms[0].path.find("#CDX&0#"), std::string::npos);
    EXPECT_NE(disks[1].path.find("#CDX&1#"), std::string::npos);

    int osError = 0;
    struct Pair {
        char letter;
        std::string path;
        std::uint32_t type;
    };
    // For each LUN the device number read through a volume opened without data access must equal
    // the one read through its interface path, with the CD-ROM type for D: and the disk type for
    // E:.
    for (const Pair& p : {Pair{'D', cdroms[0].path, platform::kFileDeviceCdRom},
                          Pair{'E', disks[1].path, platform::kFileDeviceDisk}}) {
        auto volume = openVolume(p.letter, osError, platform::access::kNone);
        auto iface = volumes().openPath(p.path, 0, 0, osError);
        platform::StorageDeviceNumber a, b;
        ASSERT_EQ(volumes().deviceNumber(volume, a), 0);
        ASSERT_EQ(volumes().deviceNumber(iface, b), 0);
        EXPECT_EQ(a.deviceType, p.type);
        EXPECT_EQ(a.deviceType, b.deviceType);
        EXPECT_EQ(a.deviceNumber, b.deviceNumber);
        volumes().close(volume);
        volumes().close(iface);
    }
}

TEST_F(Host, ADamagedDriveIsNotThereForTheHost)
{
    store().create(smallDrive(7, "A1"), true);                       // D: E:
    const std::string broken = store().create(smallDrive(7, "B1"), true);  // F: G:
    int osError = 0;
    // A handle opened on G: before the damage, to see how it fails afterwards.
    const auto held = openVolume('G', osError);
    ASSERT_NE(held, platform::kInvalidHandle);

    // A letter that no host gives: taken as one, its bit would lie past a 32-bit mask.
    const std::string statePath = store().devicePath(broken) + "/state.json";
    std::ifstream in(statePath);
    auto state = nlohmann::json::parse(in);
    state["letters"] = {"a", "G"};
    std::ofstream(statePath, std::ios::trunc) << state.dump();
    EXPECT_TRUE(store().damage(broken));

    // After damage, B1 is gone from the host: the mask keeps only C:, D: and E:, G: is not there,
    // new opens fail with kFileNotFound and the old handle with kDeviceNotConnected.
    EXPECT_EQ(drives().logicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));
    EXPECT_EQ(drives().driveType('G'), DriveType::NoRootDir);
    EXPECT_EQ(openVolume('G', osError), platform::kInvalidHandle);
    EXPECT_EQ(osError, oserr::kFileNotFound);
    std::uint8_t sense[32] = {};
    CSCSICommander onHandle{0, held};
    EXPECT_EQ(onHandle.TestUnitReady(sense), oserr::kDeviceNotConnected);
    volumes().close(held);
    std::vector<platform::DeviceInterface> disks;
    ASSERT_TRUE(platform::current().deviceInterfaces().list(platform::InterfaceClass::Disk, disks));
    EXPECT_EQ(disks.size(), 3u);  // the host's own disk and A1's two LUNs
    // No remaining interface path may name the damaged drive.
    for (const auto& d : disks)
        EXPECT_EQ(d.path.find("B1"), std::string::npos) << d.path;
}

TEST(EmulatedPlatform, EnvironmentChoosesDirectoryRightsAndClock)
{
    // The test relies on the platform taking the directory, the admin flag and the clock from the
    // environment when makeEmulatedPlatform runs, so unsetting two of them afterwards leaves host
    // as made.
    const testsupport::TempDir folder("standin-env");
    const std::string pattern = folder.string();
    ::setenv("UDV_EMULATOR_DIR", pattern.c_str(), 1);
    ::setenv("UDV_EMULATOR_ADMIN", "0", 1);
    ::setenv("UDV_EMULATOR_CLOCK", "virtual", 1);
    auto host = platform::makeEmulatedPlatform();
    ::unsetenv("UDV_EMULATOR_ADMIN");
    ::unsetenv("UDV_EMULATOR_DIR");

    // A DeviceStore opened straight on the same directory creates a device that host then sees as
    // a removable D:.
    emulator::DeviceStore store(pattern);
    emulator::DeviceConfig config;
    config.serial = "ENV1";
    config.unitSectors = 2048;
    config.extraSectors = 2048;
    config.totalSectors = 16 * 2048;
    config.publicSectors = 4 * 2048;
    store.create(config, true);
    EXPECT_EQ(host->drives().driveType('D'), DriveType::Removable);
    EXPECT_EQ(host->rights().administratorsMember(), false);
    platform::OsVersion version;
    // With no UDV_EMULATOR_OS_VERSION set the version reads as 10 with product type 1, the same
    // type the workstation suffix gives in the next test.
    ASSERT_TRUE(host->rights().osVersion(version));
    EXPECT_EQ(version.major, 10u);
    EXPECT_EQ(version.productType, 1);
    // Without administrator rights a volume opens and locks, but refuses pass-through.
    int osError = 0;
    const auto volume = host->volumes().open('D', kReadWrite, 3, 0, osError);
    ASSERT_NE(volume, platform::kInvalidHandle);
    EXPECT_EQ(host->volumes().lock(volume), 0);
    platform::PassThroughRequest inquiry;
    // 0x12 is the SCSI INQUIRY opcode; with UDV_EMULATOR_ADMIN at "0" the pass-through is refused
    // with kAccessDenied, though open and lock on the same handle succeeded.
    inquiry.cdb[0] = 0x12;
    inquiry.cdbLength = 12;
    EXPECT_EQ(host->volumes().passThrough(volume, inquiry).osError, oserr::kAccessDenied);
    host->volumes().close(volume);
    // With the virtual clock, pause moves nowMs forward by exactly the paused milliseconds, with
    // no real wait.
    const auto before = host->clock().nowMs();
    host->clock().pause(60'000);
    EXPECT_EQ(host->clock().nowMs(), before + 60'000);
}

TEST(EmulatedPlatform, SystemVersionTexts)
{
    using platform::emulated::parseOsVersion;
    // Texts are major.minor with an optional suffix: none or -workstation gives product type 1,
    // -domain-controller 2 and -server 3; a missing minor, an unknown suffix, a leading dash or an
    // empty text is rejected.
    struct Case {
        const char* text;
        bool valid;
        std::uint32_t major, minor;
        std::uint8_t productType;
    } cases[] = {
        {"10.0", true, 10, 0, 1},        {"6.1-workstation", true, 6, 1, 1}, {"6.1-server", true, 6, 1, 3},
        {"6.2-domain-controller", true, 6, 2, 2}, {"5.1", true, 5, 1, 1}, {"6", false, 0, 0, 0},
        {"6.1-laptop", false, 0, 0, 0}, {"-6.1", false, 0, 0, 0},   {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto v = parseOsVersion(c.text);
        ASSERT_EQ(v.has_value(), c.valid) << c.text;
        if (!v)
            continue;
        EXPECT_EQ(v->major, c.major) << c.text;
        EXPECT_EQ(v->minor, c.minor) << c.text;
        EXPECT_EQ(v->productType, c.productType) << c.text;
    }

    ::setenv("UDV_EMULATOR_OS_VERSION", "6.1-server", 1);
    // Each platform keeps the version text set just before it is made; an unreadable text makes
    // osVersion return false rather than the default 10.
    auto server = platform::makeEmulatedPlatform();
    ::setenv("UDV_EMULATOR_OS_VERSION", "windows", 1);
    auto unreadable = platform::makeEmulatedPlatform();
    ::unsetenv("UDV_EMULATOR_OS_VERSION");
    platform::OsVersion version;
    ASSERT_TRUE(server->rights().osVersion(version));
    EXPECT_EQ(version.major, 6u);
    EXPECT_EQ(version.productType, 3);
    EXPECT_FALSE(unreadable->rights().osVersion(version));
}

}  // namespace
