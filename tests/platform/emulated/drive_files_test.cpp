// Files on the drive letters of the emulated host: written, replaced, read and removed in the
// FAT file system the SDK puts on a stand-in drive, checked with the real mtools.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/OsError.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/udv.h"
#include "tests/platform/emulated/LunTools.h"
#include "tests/support/StandInFixture.h"

namespace {

namespace oserr = platform::oserr;
using luntools::sh;

class DriveFiles : public StandInFixture {
protected:
    void SetUp() override { ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK); }
    void TearDown() override { UDV_CloseAPI(); }

    platform::Files& files() { return platform::current().files(); }

    // A type-7 drive (D: secure, E: public) whose areas the SDK formatted with FAT.
    std::string formattedDrive()
    {
        const std::string serial = store().create(smallDrive(7, "SNFILES"), true);
        std::vector<UDV_TokenListEntry> entries(8);
        for (auto& e : entries)
            e.size = 19;
        std::uint32_t count = 8;
        EXPECT_EQ(UDV_ListTokens(entries.data(), &count, nullptr, nullptr, 0), UDV_OK);
        EXPECT_EQ(UDV_ResizePublicPartition('E', 16 * 2048, "PUBLIC", "SECURE", 1), UDV_OK);
        return serial;
    }

    int write(const std::string& path, const std::string& bytes)
    {
        int osError = -1;
        auto writer = files().openWrite(path, osError);
        if (!writer)
            return osError;
        // In uneven pieces, as a copy loop would hand them over.
        for (std::size_t at = 0; at < bytes.size(); at += 40'000) {
            const std::size_t n = std::min<std::size_t>(40'000, bytes.size() - at);
            EXPECT_EQ(writer->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data() + at), n)), n);
        }
        EXPECT_EQ(writer->flush(), 0);
        return writer->close();
    }

    // The LUN's partition as mtools sees it.
    std::string partition(const std::string& serial, std::uint8_t lun)
    {
        return luntools::exportPartition(store(), serial, lun, dir() + "/look");
    }
};

TEST_F(DriveFiles, FatFileIsWrittenReplacedReadAndRemoved)
{
    const std::string serial = formattedDrive();
    const std::string first = luntools::pattern(300 * 1024 + 17, 1);
    ASSERT_EQ(write("E:/corvane-lock", first), 0);

    std::string part = partition(serial, 1);
    auto listing = sh("mdir -i " + part + " ::");
    EXPECT_NE(listing.out.find("corvane-lock"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("PUBLIC"), std::string::npos) << listing.out;  // the label stays
    ASSERT_EQ(sh("mcopy -i " + part + " ::corvane-lock " + dir() + "/out").exitCode, 0);
    EXPECT_TRUE(luntools::readFile(dir() + "/out") == first);
    EXPECT_EQ(sh("fsck.fat -n " + part).exitCode, 0);

    std::string back;
    ASSERT_EQ(files().readAll("E:/corvane-lock", back), 0);
    EXPECT_TRUE(back == first);

    // Replaced (a shorter file, another spelling of the path): one file, the new bytes.
    const std::string second = luntools::pattern(100 * 1024, 2);
    ASSERT_EQ(write("e:\\corvane-lock", second), 0);
    part = partition(serial, 1);
    listing = sh("mdir -i " + part + " ::");
    EXPECT_NE(listing.out.find("1 file"), std::string::npos) << listing.out;
    std::filesystem::remove(dir() + "/out");
    ASSERT_EQ(sh("mcopy -i " + part + " ::corvane-lock " + dir() + "/out").exitCode, 0);
    EXPECT_TRUE(luntools::readFile(dir() + "/out") == second);
    EXPECT_EQ(sh("fsck.fat -n " + part).exitCode, 0);
    EXPECT_EQ(files().setMode("E:/corvane-lock", 0777), 0);

    // The secure area is a file system of its own.
    EXPECT_EQ(files().readAll("D:/corvane-lock", back), oserr::kFileNotFound);

    ASSERT_EQ(files().remove("E:/corvane-lock"), 0);
    part = partition(serial, 1);
    listing = sh("mdir -i " + part + " ::");
    EXPECT_EQ(listing.out.find("corvane-lock"), std::string::npos) << listing.out;
    EXPECT_EQ(sh("fsck.fat -n " + part).exitCode, 0);
    EXPECT_EQ(files().readAll("E:/corvane-lock", back), oserr::kFileNotFound);
    EXPECT_EQ(files().remove("E:/corvane-lock"), oserr::kFileNotFound);

    // Names are arguments, never options or shell text.
    ASSERT_EQ(write("E:/-f $(x) caf\xC3\xA9", "odd"), 0);
    ASSERT_EQ(files().readAll("E:/-f $(x) caf\xC3\xA9", back), 0);
    EXPECT_EQ(back, "odd");
    EXPECT_EQ(files().remove("E:/-f $(x) caf\xC3\xA9"), 0);
}

TEST_F(DriveFiles, LockedSecureLunRefuses)
{
    formattedDrive();
    const std::string bytes = luntools::pattern(4096, 3);
    ASSERT_EQ(write("D:/corvane-lock", bytes), 0);

    CSCSICommander secure{'D', kNullHandle};
    ASSERT_EQ(secure.WritePasswordAndHint(nullptr, 0, "pw", 2, nullptr, 0, false), 0);
    ASSERT_EQ(secure.SubmitPassword("pw", 2, false), 0);  // logged out: locked
    int osError = 0;
    EXPECT_EQ(files().openWrite("D:/corvane-lock", osError), nullptr);
    EXPECT_EQ(osError, oserr::kPathNotFound);
    std::string back;
    EXPECT_EQ(files().readAll("D:/corvane-lock", back), oserr::kPathNotFound);
    EXPECT_EQ(files().remove("D:/corvane-lock"), oserr::kPathNotFound);

    ASSERT_EQ(secure.SubmitPassword("pw", 2, false), 0);  // open again
    ASSERT_EQ(files().readAll("D:/corvane-lock", back), 0);
    EXPECT_TRUE(back == bytes);
}

TEST_F(DriveFiles, PathsWithoutAFileSystemOrWithABadNameAreRefused)
{
    store().create(smallDrive(7, "SNBLANK"), true);  // never formatted
    int osError = 0;
    EXPECT_EQ(files().openWrite("E:/corvane-lock", osError), nullptr);
    EXPECT_EQ(osError, oserr::kPathNotFound);
    EXPECT_EQ(files().openWrite("Q:/corvane-lock", osError), nullptr);  // no such letter
    EXPECT_EQ(osError, oserr::kPathNotFound);
    EXPECT_EQ(files().openWrite("C:/corvane-lock", osError), nullptr);  // the host's own disk
    EXPECT_EQ(osError, oserr::kPathNotFound);
    std::string back;
    EXPECT_EQ(files().readAll("E:/x", back), oserr::kPathNotFound);

    for (const char* bad : {"E:/", "E:/a*b", "E:/what?", "E:/x[1]", "E:/trailing.", "E:/a\"b"}) {
        EXPECT_EQ(files().openWrite(bad, osError), nullptr) << bad;
        EXPECT_EQ(osError, oserr::kInvalidParameter) << bad;
    }
    EXPECT_EQ(files().openWrite("E:/folder/x", osError), nullptr);
    EXPECT_EQ(osError, oserr::kPathNotFound);

    // Host paths are still the host's.
    ASSERT_EQ(write(dir() + "/host-file", "host bytes"), 0);
    ASSERT_EQ(files().readAll(dir() + "/host-file", back), 0);
    EXPECT_EQ(back, "host bytes");
    EXPECT_EQ(files().remove(dir() + "/host-file"), 0);
}

TEST_F(DriveFiles, AVolumeLockedByAProgramRefusesFileWrites)
{
    formattedDrive();
    auto& volumes = platform::current().volumes();
    int osError = 0;
    const auto handle = volumes.open('E', platform::access::kGenericRead | platform::access::kGenericWrite, 3, 0, osError);
    ASSERT_NE(handle, platform::kInvalidHandle);
    ASSERT_EQ(volumes.lock(handle), 0);
    EXPECT_EQ(write("E:/corvane-lock", "x"), oserr::kAccessDenied);
    ASSERT_EQ(volumes.unlock(handle), 0);
    // Open (not locked) by a program: files can be written beside it.
    EXPECT_EQ(write("E:/corvane-lock", "x"), 0);
    volumes.close(handle);
}

}  // namespace
