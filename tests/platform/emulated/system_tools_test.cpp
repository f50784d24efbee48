// "format" and "convert" on the emulated host: NTFS made by mkfs.ntfs in a stand-in LUN's
// partition, the mount check, and drive files on NTFS, checked with ntfs-3g's own tools.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "platform/OsError.h"
#include "sdk/commands/CSCSICommander.h"
#include "sdk/udv.h"
#include "tests/platform/emulated/LunTools.h"
#include "tests/support/StandInFixture.h"

namespace {

namespace oserr = platform::oserr;
using luntools::sh;

// Formats the secure D: as NTFS with label SECURE, 64 KiB clusters, a forced dismount (/X) and
// quick mode (/Q); /backup is passed along too.
constexpr const char* kFormatSecure = "D: /v:SECURE /X /Q /A:64K /FS:NTFS /backup";

class SystemTools : public StandInFixture {
protected:
    // Each test starts with the SDK API initialised, since formattedDrive calls SDK functions, and
    // closes it again in TearDown.
    void SetUp() override { ASSERT_EQ(UDV_InitAPI(nullptr), UDV_OK); }
    void TearDown() override { UDV_CloseAPI(); }

    platform::Desktop& desktop() { return platform::current().desktop(); }
    platform::Files& files() { return platform::current().files(); }

    // osError is preset to -7 so a test can tell whether runSystemTool wrote it; the return is the
    // tool's exit code, or -1 when the text or tool is refused.
    int run(const std::string& tool, const std::string& parameters, int& osError)
    {
        osError = -7;
        return desktop().runSystemTool(tool, parameters, osError);
    }

    // A type-7 drive (D: secure, E: public), both areas formatted FAT by the SDK.
    std::string formattedDrive(emulator::DeviceConfig config = smallDrive(7, "SNTOOLS"))
    {
        const std::string serial = store().create(config, true);
        std::vector<UDV_TokenListEntry> entries(8);
        for (auto& e : entries)
            e.size = 19;
        std::uint32_t count = 8;
        // The token list is read into eight entries, each with size set to 19, before the public
        // area on E: is resized to publicSectors with the labels PUBLIC and SECURE; afterwards the
        // secure LUN's partition type reads 0x06, as later checks expect.
        EXPECT_EQ(UDV_ListTokens(entries.data(), &count, nullptr, nullptr, 0), UDV_OK);
        EXPECT_EQ(UDV_ResizePublicPartition('E', config.publicSectors, "PUBLIC", "SECURE", 1), UDV_OK);
        return serial;
    }

    // Gives the open error when the file cannot be opened; otherwise the result is close's, so
    // write errors surface there.
    int write(const std::string& path, const std::string& bytes)
    {
        int osError = -1;
        auto writer = files().openWrite(path, osError);
        if (!writer)
            return osError;
        writer->write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        return writer->close();
    }

    // Exports the LUN's partition to a file under dir()/look for the ntfs-3g tools; the tests call
    // it again after each change those tools must see.
    std::string partition(const std::string& serial, std::uint8_t lun, std::uint8_t* type = nullptr)
    {
        return luntools::exportPartition(store(), serial, lun, dir() + "/look", type);
    }

    std::string label(const std::string& part)
    {
        // ntfslabel prints the label with a trailing newline, stripped here along with blanks, so
        // an unlabelled volume gives "".
        auto r = sh("ntfslabel " + part);
        while (!r.out.empty() && (r.out.back() == '\n' || r.out.back() == ' '))
            r.out.pop_back();
        return r.out;
    }

    std::uint8_t partitionType(const std::string& serial, std::uint8_t lun)
    {
        std::array<std::uint8_t, 512> mbr{};
        EXPECT_EQ(store().readLun(serial, lun, 0, mbr), emulator::LunRead::Ok);
        // Byte 4 of the first partition entry in sector 0: the type byte, 0x06 before an NTFS
        // format and 0x07 after.
        return mbr[446 + 4];
    }

    // Whether the LUN holds the bytes anywhere, read as the host reads it.
    bool lunHolds(const std::string& serial, std::uint8_t lun, const std::string& needle)
    {
        // Sizes follow smallDrive: 47 units of 2048 sectors for the secure LUN 0 (47 MiB) and 16
        // for the public LUN 1 (16 MiB); another layout would read the wrong length.
        std::vector<std::uint8_t> all(std::uint64_t(lun == 0 ? 47 : 16) * 2048 * 512);
        EXPECT_EQ(store().readLun(serial, lun, 0, all), emulator::LunRead::Ok);
        const std::vector<std::uint8_t> bytes(needle.begin(), needle.end());
        return std::search(all.begin(), all.end(), bytes.begin(), bytes.end()) != all.end();
    }
};

TEST_F(SystemTools, FormatMakesNtfsThatTakesDriveFiles)
{
    const std::string serial = formattedDrive();
    int osError = 0;
    ASSERT_EQ(run("format", kFormatSecure, osError), 0);
    EXPECT_EQ(osError, 0);
    EXPECT_EQ(partitionType(serial, 0), 0x07);

    // The mount check accepts it, with its 64 KiB clusters.
    auto& drives = platform::current().drives();
    EXPECT_EQ(drives.mountPath('D'), "D:");
    platform::DiskSpace before;
    ASSERT_EQ(drives.diskFreeSpace('D', before), 0);
    EXPECT_EQ(before.bytesPerSector * before.sectorsPerCluster, 65536u);
    EXPECT_GT(before.freeClusters, 0u);
    EXPECT_LT(before.freeClusters, before.totalClusters);

    std::string part = partition(serial, 0);
    EXPECT_EQ(label(part), "SECURE");
    // With --no-action ntfsfix only checks; exit code 0 means it found the volume consistent.
    EXPECT_EQ(sh("ntfsfix --no-action " + part).exitCode, 0);

    // 300 KiB plus 5 bytes is 307205 bytes, more than four 64 KiB clusters (262144), hence the
    // drop of at least five free clusters checked below.
    const std::string first = luntools::pattern(300 * 1024 + 5, 7);
    ASSERT_EQ(write("D:/corvane-lock", first), 0);
    part = partition(serial, 0);
    EXPECT_NE(sh("ntfsls " + part).out.find("corvane-lock"), std::string::npos);
    // The file is read back both by ntfscat from the exported partition and through the platform's
    // own files(), and both must match what was written.
    auto cat = sh("ntfscat " + part + " corvane-lock > " + dir() + "/out");
    ASSERT_EQ(cat.exitCode, 0) << cat.out;
    EXPECT_TRUE(luntools::readFile(dir() + "/out") == first);
    std::string back;
    ASSERT_EQ(files().readAll("D:/corvane-lock", back), 0);
    EXPECT_TRUE(back == first);
    platform::DiskSpace after;
    ASSERT_EQ(drives.diskFreeSpace('D', after), 0);
    EXPECT_LE(after.freeClusters + 5, before.freeClusters);  // 300 KiB: five clusters at least

    // Rewriting with a shorter 1000-byte pattern must replace the content, not keep the tail of
    // the first.
    const std::string second = luntools::pattern(1000, 8);
    ASSERT_EQ(write("D:/corvane-lock", second), 0);
    part = partition(serial, 0);
    ASSERT_EQ(sh("ntfscat " + part + " corvane-lock > " + dir() + "/out").exitCode, 0);
    EXPECT_TRUE(luntools::readFile(dir() + "/out") == second);

    // After removal, reading or removing again gives kFileNotFound, and the volume keeps its
    // label.
    ASSERT_EQ(files().remove("D:/corvane-lock"), 0);
    part = partition(serial, 0);
    EXPECT_EQ(sh("ntfsls " + part).out.find("corvane-lock"), std::string::npos);
    EXPECT_EQ(label(part), "SECURE");
    EXPECT_EQ(files().readAll("D:/corvane-lock", back), oserr::kFileNotFound);
    EXPECT_EQ(files().remove("D:/corvane-lock"), oserr::kFileNotFound);
    // The public area was not touched.
    EXPECT_EQ(partitionType(serial, 1), 0x06);

    // Names are arguments, never options or shell text.
    ASSERT_EQ(write("D:/-f $(x) caf\xC3\xA9", "odd"), 0);
    // The same odd name is used to read and to remove, so each call must hand it to the tools
    // unaltered.
    ASSERT_EQ(files().readAll("D:/-f $(x) caf\xC3\xA9", back), 0);
    EXPECT_EQ(back, "odd");
    EXPECT_EQ(files().remove("D:/-f $(x) caf\xC3\xA9"), 0);
}

TEST_F(SystemTools, SixteenGibSecureAreaFormatsWithoutTouchingItAll)
{
    // With 8192-sector units the public area is 8 * 8192 = 65536 sectors; 33,554,432 sectors of
    // 512 bytes are the 16 GiB secure area, with the public and extra sectors added to the total.
    auto config = smallDrive(7, "SNBIG");
    config.unitSectors = 8192;
    config.extraSectors = 8192;
    config.publicSectors = 8 * 8192;
    config.totalSectors = 33'554'432 + config.publicSectors + config.extraSectors;  // 16 GiB secure
    const std::string serial = store().create(config, true);
    // One FAT32 partition from sector 2048 to the end, as the SDK lays it out.
    std::vector<std::uint8_t> mbr(512, 0);
    // count runs from sector 2048 to the end of the 16 GiB area and is stored little-endian one
    // byte at a time at offset 12; the type goes at offset 4 and the start 0x0800 at offsets 8 and
    // 9.
    const std::uint32_t count = 33'554'432 - 2048;
    mbr[446 + 4] = 0x0C;
    mbr[446 + 9] = 0x08;  // 2048
    for (int i = 0; i < 4; ++i)
        mbr[446 + 12 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    mbr[510] = 0x55;
    mbr[511] = 0xAA;
    CSCSICommander secure{'D', kNullHandle};
    ASSERT_EQ(secure.WriteSectors(0, 1, mbr.data(), 0, 1), 0);

    // The time the format takes is recorded as a test property and printed; no limit is checked.
    const auto started = std::chrono::steady_clock::now();
    int osError = 0;
    ASSERT_EQ(run("format", kFormatSecure, osError), 0);
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("format_seconds", std::to_string(took));
    std::printf("16 GiB format took %.2f s\n", took);

    EXPECT_EQ(partitionType(serial, 0), 0x07);
    EXPECT_EQ(platform::current().drives().mountPath('D'), "D:");
    // The flash stays sparse: only what mkfs.ntfs wrote takes room.
    struct stat st{};
    ASSERT_EQ(::stat(store().imagePath(serial).c_str(), &st), 0);
    // st_blocks counts allocated 512-byte blocks, so the image must hold under 256 MiB of data
    // although its logical size is over 16 GiB.
    EXPECT_LT(std::uint64_t(st.st_blocks) * 512, 256ull << 20);

    const std::string part = partition(serial, 0);
    EXPECT_EQ(label(part), "SECURE");
    // ntfsinfo -m reports the cluster size, which must be the 64 KiB asked for with /A:64K.
    auto info = sh("ntfsinfo -m " + part);
    EXPECT_NE(info.out.find("Cluster Size: 65536"), std::string::npos) << info.out;
}

TEST_F(SystemTools, QuickFormatKeepsOldSectorsAFullFormatZeroesThem)
{
    const std::string serial = formattedDrive();
    // 6 MiB; a piece from its middle lies where mkfs.ntfs writes nothing (it writes its boot
    // sectors, $MFT at about 6 MiB, $LogFile at about 23 MiB and the backup boot sector).
    const std::string file = luntools::pattern(6u << 20, 21);
    // The 512 bytes at 3 MiB into the file, used as the marker lunHolds looks for.
    const std::string tail = file.substr(3u << 20, 512);
    ASSERT_EQ(write("D:/old", file), 0);
    ASSERT_TRUE(lunHolds(serial, 0, tail));
    int osError = 0;
    ASSERT_EQ(run("format", "D: /FS:NTFS /Q /X", osError), 0);
    EXPECT_TRUE(lunHolds(serial, 0, tail));  // quick: only the structures are written
    ASSERT_EQ(run("format", "D: /FS:NTFS /X", osError), 0);
    EXPECT_FALSE(lunHolds(serial, 0, tail));  // full: zeroed first
    // A full format still leaves a volume that passes the mount check.
    EXPECT_EQ(platform::current().drives().mountPath('D'), "D:");
}

TEST_F(SystemTools, ConvertLeavesNtfsWithoutALabel)
{
    const std::string serial = formattedDrive();
    int osError = 0;
    // Converting the FAT left by formattedDrive gives type 0x07 and a mountable D:, but no label.
    ASSERT_EQ(run("convert", "D: /X /FS:NTFS", osError), 0);
    EXPECT_EQ(partitionType(serial, 0), 0x07);
    EXPECT_EQ(platform::current().drives().mountPath('D'), "D:");
    EXPECT_EQ(label(partition(serial, 0)), "");
    // Already NTFS: nothing to do.
    EXPECT_EQ(run("convert", "d: /fs:ntfs /x", osError), 0);

    // Nothing to convert from on a blank LUN.
    store().create(smallDrive(7, "SNRAW"), true);  // F: secure, G: public
    // A blank LUN has no file system to convert from, and convert exits with 4.
    EXPECT_EQ(run("convert", "G: /X /FS:NTFS", osError), 4);
}

TEST_F(SystemTools, BadParameterTextsAndOtherToolsAreRefused)
{
    const std::string serial = formattedDrive();
    // Sector 0 of the secure LUN is saved so the test can show that none of the refused texts
    // wrote to the disk.
    std::array<std::uint8_t, 512> before{};
    ASSERT_EQ(store().readLun(serial, 0, 0, before), emulator::LunRead::Ok);
    // A 33-character label, one of the refused texts.
    const std::string tooLong = "D: /FS:NTFS /v:" + std::string(33, 'L');
    // Each text must be refused before anything runs: no letter or no file system, a letter
    // without a colon or a two-letter drive, a file system other than NTFS, a repeated switch, an
    // allocation size of 3K, 128K or none, an unknown switch, two drives, the long label, an
    // unclosed quote, a tab with a second label, shell text after the switches and an invalid
    // UTF-8 byte.
    for (const std::string& text : {std::string(""), std::string("D:"), std::string("/FS:NTFS"),
                                    std::string("D /FS:NTFS"), std::string("DE: /FS:NTFS"), std::string("D: /FS:FAT32"),
                                    std::string("D: /FS:NTFS /Q /Q"), std::string("D: /FS:NTFS /A:3K"),
                                    std::string("D: /FS:NTFS /A:128K"), std::string("D: /FS:NTFS /A:"),
                                    std::string("D: /FS:NTFS /zap"), std::string("D: E: /FS:NTFS"), tooLong,
                                    std::string("D: /FS:NTFS /v:\"OPEN"), std::string("D: /FS:NTFS /v:A\tB /v:C"),
                                    std::string("D: /FS:NTFS; rm -rf /"), std::string("D: /FS:NTFS /v:\xFF" "bad")}) {
        int osError = 0;
        EXPECT_EQ(run("format", text, osError), -1) << text;
        EXPECT_EQ(osError, oserr::kInvalidParameter) << text;
    }
    // convert is refused without /FS:NTFS, with /Q and with a repeated /X.
    for (const std::string& text : {std::string("D: /X"), std::string("D: /FS:NTFS /Q"), std::string("D: /FS:NTFS /X /X")}) {
        int osError = 0;
        EXPECT_EQ(run("convert", text, osError), -1) << text;
        EXPECT_EQ(osError, oserr::kInvalidParameter) << text;
    }
    int osError = 0;
    // Tools other than format and convert, and an empty tool name, are refused the same way.
    EXPECT_EQ(run("chkdsk", "D: /FS:NTFS", osError), -1);
    EXPECT_EQ(osError, oserr::kInvalidParameter);
    EXPECT_EQ(run("", "", osError), -1);
    EXPECT_EQ(osError, oserr::kInvalidParameter);

    std::array<std::uint8_t, 512> after{};
    ASSERT_EQ(store().readLun(serial, 0, 0, after), emulator::LunRead::Ok);
    EXPECT_EQ(before, after);

    // A quoted label with a blank is one label.
    EXPECT_EQ(run("format", "D: /FS:NTFS /Q /X /v:\"MY DATA\"", osError), 0);
    EXPECT_EQ(label(partition(serial, 0)), "MY DATA");
}

TEST_F(SystemTools, FormatFailsWhereItCannotFormat)
{
    const std::string serial = formattedDrive();
    int osError = 0;
    // Exit code 4 also answers a drive held open without /X and one behind its password.
    EXPECT_EQ(run("format", "Q: /FS:NTFS /Q /X", osError), 4);  // no such drive
    EXPECT_EQ(run("format", "C: /FS:NTFS /Q /X", osError), 4);  // not ours

    // Open in a program: only a forced dismount (/X) goes ahead.
    auto& volumes = platform::current().volumes();
    const auto handle = volumes.open('D', platform::access::kGenericRead, 3, 0, osError);
    ASSERT_NE(handle, platform::kInvalidHandle);
    // With a read handle open, format without /X fails and leaves the type at 0x06; with /X it
    // goes ahead while the handle is still open.
    EXPECT_EQ(run("format", "D: /FS:NTFS /Q", osError), 4);
    EXPECT_EQ(partitionType(serial, 0), 0x06);
    EXPECT_EQ(run("format", "D: /FS:NTFS /Q /X", osError), 0);
    volumes.close(handle);

    // Locked behind the password.
    CSCSICommander secure{'D', kNullHandle};
    ASSERT_EQ(secure.WritePasswordAndHint(nullptr, 0, "pw", 2, nullptr, 0, false), 0);
    ASSERT_EQ(secure.SubmitPassword("pw", 2, false), 0);
    EXPECT_EQ(run("format", kFormatSecure, osError), 4);
}

}  // namespace
