/*
 * Covers how storage volumes are tied back to a USB device. getSN_LUN_from_PartitionPath splits
 * the third '#' field of an interface path into serial and LUN, and strcmp_NoCast compares text
 * without regard to case over the shorter length. MatchVolumes walks CD-ROM interfaces, then disk
 * interfaces, whose parent carries the queried ids and serial, and gives each LUN the letter of a
 * volume with the same device number. The fixture builds that set of interfaces and volumes on a
 * RecordingPlatform, and because both functions print traces to stdout, tests capture it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/RecordingPlatform.h"
#include "sdk/discovery/VolumeMatching.h"

namespace {

using platform::InterfaceClass;
using platform::StorageDeviceNumber;

TEST(InterfacePath, SerialAndLunFromTheInstanceField)
{
    struct Case {
        const char* path;
        int result;
        const char* serial;
        int lun;
    } const cases[] = {
        {"\\\\?\\usbstor#disk&ven_corvane&prod_lock#ABC123&1#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}", 0, "ABC123", 1},
        {"\\\\?\\usbstor#cdrom&ven_corvane#7&2b&SN9&0#{53f56308-b6bf-11d0-94f2-00a0c91efb8b}", 0, "SN9", 0},
        {"a#b#ABC123&1#c#d", 2, "", -1},
        {"a#b#ABC123&1", 2, "", -1},
        {"a#b#ABC123#c", 4, "", -1},
        {"a#b#ABC123&x7#c", 4, "ABC123", -1},
        {"a#b#&3#c", 0, "", 3},
        {"a#b#SER&12345678#c", 0, "SER", 255 & 1234567},
    };
    // Results: 0 when parsed, 2 unless the path has four '#' fields, and 4 when the third field
    // has no '&' or no digits after its last '&' (the serial is still written in that case). The
    // serial is the text between the last two '&', and the LUN keeps at most seven digits cut to a
    // byte, so 12345678 gives 1234567 & 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char serial[128] = "unchanged";
        std::uint8_t lun = 0xEE;
        testing::internal::CaptureStdout();
        EXPECT_EQ(getSN_LUN_from_PartitionPath(c.path, serial, &lun), c.result);
        const std::string trace = testing::internal::GetCapturedStdout();
        // Each call prints the path it was given exactly once.
        EXPECT_EQ(trace, std::string("getSN_LUN_from_PartitionPath::pd.path") + c.path + "\n");
        if (c.result == 0 || c.result == 4) {
            EXPECT_STREQ(serial, c.serial);
        }
        if (c.lun >= 0) {
            EXPECT_EQ(lun, c.lun);
        }
    }
    char serial[128];
    std::uint8_t lun;
    // A null path or a null serial buffer gives 1.
    EXPECT_EQ(getSN_LUN_from_PartitionPath(nullptr, serial, &lun), 1);
    EXPECT_EQ(getSN_LUN_from_PartitionPath("a#b#c&1#d", nullptr, &lun), 1);
}

TEST(InterfacePath, CaseBlindComparisonOverTheShorterText)
{
    EXPECT_EQ(strcmp_NoCast("abc123", "ABC123"), 0);
    // Only the shorter length is compared, so an empty string equals anything.
    EXPECT_EQ(strcmp_NoCast("", "ANYTHING"), 0);
    EXPECT_EQ(strcmp_NoCast("ABC1234", "abc1"), 0);
    EXPECT_EQ(strcmp_NoCast("abd", "abc"), 1);
    testing::internal::CaptureStdout();
    strcmp_NoCast("a", "B");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "HidDevice::strcmp_NoCast: strlen(p_str1)=1; strlen(p_str2)=1\n"
              "HidDevice::strcmp_NoCast: i=0, toupper(p_str1[i])=A; toupper(p_str1[i])=B \n");
}

const std::string kParent = "USB\\VID_3C7A&PID_EA01\\SN42";
std::string diskPath(const std::string& instance)
{
    return "\\\\?\\usbstor#disk&ven_corvane&prod_lock&rev_1.00#" + instance + "#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
}

class MatchVolumesTest : public ::testing::Test {
protected:
    MatchVolumesTest() : _scoped(fake)
    {
        // SN42 has LUN 0 on disk 2 (volume E:, removable, reporting partition 1) and LUN 1 on
        // disk 3 without a volume; another device of the same ids has LUN 0 on disk 4 (G:).
        addInterface(InterfaceClass::Disk, diskPath("SN42&0"), kParent, {7, 2, 0});
        // The lower-case serial still matches because the comparison ignores case.
        addInterface(InterfaceClass::Disk, diskPath("sn42&1"), kParent, {7, 3, 0});
        addInterface(InterfaceClass::Disk, diskPath("OTHER&0"), "USB\\VID_3C7A&PID_EA01\\OTHER", {7, 4, 0});
        // Same serial, but the parent is a root hub rather than the queried ids, so this interface
        // is ignored.
        addInterface(InterfaceClass::Disk, diskPath("SN42&2"), "USB\\ROOT_HUB\\4&1", {7, 5, 0});
        // An empty parent is ignored too.
        addInterface(InterfaceClass::Disk, diskPath("SN42&5"), "", {7, 6, 0});
        addVolume('E', platform::DriveType::Removable, {7, 2, 1});
        addVolume('F', platform::DriveType::Fixed, {7, 3, 1});
        addVolume('G', platform::DriveType::Removable, {7, 4, 0});
    }

    void addInterface(InterfaceClass cls, const std::string& path, const std::string& parent, StorageDeviceNumber n)
    {
        fake.fakeInterfaces.lists[cls].push_back({path, "", parent});
        fake.fakeVolumes.addInterfacePath(path, n);
    }
    void addVolume(char letter, platform::DriveType type, StorageDeviceNumber n)
    {
        fake.fakeDrives.add(letter, type);
        fake.fakeVolumes.addVolume(letter);
        fake.fakeVolumes.setDeviceNumber(letter, n);
    }
    VolumeQuery query(const char* serial)
    {
        VolumeQuery q;
        q.vendorId = 0x3C7A;
        q.productId = 0xEA01;
        std::snprintf(q.serial, sizeof q.serial, "%s", serial);
        // MatchVolumes traces to stdout, which is captured here and discarded.
        testing::internal::CaptureStdout();
        EXPECT_EQ(MatchVolumes(q), 0);
        testing::internal::GetCapturedStdout();
        return q;
    }

    platform::fake::RecordingPlatform fake;

private:
    platform::ScopedPlatform _scoped;
};

TEST_F(MatchVolumesTest, LettersByLunWithQuestionMarksForLunsWithoutVolumes)
{
    const VolumeQuery q = query("SN42");
    EXPECT_EQ(q.count, 2);
    EXPECT_EQ(q.driveLetters[0], 'E');  // removable: its partition counts as 0
    EXPECT_EQ(q.driveLetters[1], '?');  // a fixed volume reporting partition 1 is not the disk
    // luns records each matched interface's LUN even where no letter was found.
    EXPECT_EQ(q.luns[1], 1);
    // Every volume handle opened during matching has been closed.
    EXPECT_EQ(fake.fakeVolumes.openHandles(), 0);
}

TEST_F(MatchVolumesTest, EmptySerialMatchesEveryInterfaceOfTheIds)
{
    const VolumeQuery q = query("");
    EXPECT_EQ(q.count, 3);
    EXPECT_EQ(q.driveLetters[1], '?');
    // A serial that matches no interface leaves count at 0, while MatchVolumes itself still
    // returns 0.
    EXPECT_EQ(query("NOSUCH").count, 0);
}

TEST_F(MatchVolumesTest, CdRomInterfacesComeFirstAndAtMost32AreLooked)
{
    addInterface(InterfaceClass::CdRom, "\\\\?\\usbstor#cdrom&ven_corvane#SN42&0#{53f56308}", kParent, {2, 0, 0});
    // A CD-ROM volume D: sharing device type 2 and number 0 with the SN42 CD-ROM interface.
    addVolume('D', platform::DriveType::CdRom, {2, 0, 0});
    VolumeQuery q = query("SN42");
    EXPECT_EQ(q.count, 3);
    EXPECT_EQ(q.driveLetters[0], 'E');  // the disk interface, listed after the CD-ROM one, wins LUN 0

    // With 41 CD-ROM interfaces walked first, the disk interfaces fall beyond the 32 that are
    // examined, leaving only the SN42 CD-ROM entry.
    for (int i = 0; i < 40; ++i)
        addInterface(InterfaceClass::CdRom, "\\\\?\\usbstor#cdrom#FILL&" + std::to_string(i) + "#{x}", kParent,
                     {2, static_cast<std::uint32_t>(i + 1), 0});
    q = query("SN42");
    EXPECT_EQ(q.count, 1);  // the CD-ROM interfaces filled all 32 records
    EXPECT_EQ(q.driveLetters[0], 'D');
}

}  // namespace
