// The device's files: persistence across processes, atomic state, faults, journal, export.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "emulator/AtomicFile.h"
#include "emulator/DeviceStore.h"
#include "emulator/FileLock.h"
#include "emulator/Journal.h"
#include "tests/support/SmallDrive.h"
#include "tests/support/TempDir.h"

namespace {

using emulator::DataDirection;
using emulator::ScsiReply;
// The offset in the identity page where the fail count appears; the tests compare it with
// state.failCount.
constexpr std::size_t kFailCountByte = 174;  // of the identity page

class Store : public ::testing::Test {
protected:

    // A small drive of 32 units of 2048 sectors, 8 of them public. Tests that need a bad config
    // change one field of it.
    static emulator::DeviceConfig drive(const std::string& serial = "SN1")
    {
        emulator::DeviceConfig c = testsupport::SmallDrive(7, serial);
        c.totalSectors = 32 * 2048;
        c.publicSectors = 8 * 2048;
        return c;
    }

    // Pads the CDB to 12 bytes and reads the device's current plugCount on every call.
    // testUnitReadyOn, by contrast, takes a plug count the caller saved earlier.
    ScsiReply send(const std::string& serial, std::vector<std::uint8_t> cdb, DataDirection dir,
                   std::vector<std::uint8_t>& data, std::uint8_t lun = 0)
    {
        cdb.resize(12, 0);
        emulator::ScsiCommand c{cdb, dir, data, lun};
        return store.execute(serial, store.get(serial).state.plugCount, c);
    }
    ScsiReply testUnitReady(const std::string& serial)
    {
        std::vector<std::uint8_t> none;
        return send(serial, {0x00}, DataDirection::None, none);
    }
    ScsiReply testUnitReadyOn(const std::string& serial, std::uint32_t plugCount)
    {
        // Used where get would throw, as on a damaged device, so the caller captures the count
        // beforehand.
        std::vector<std::uint8_t> cdb(12, 0), none;
        return store.execute(serial, plugCount, {cdb, DataDirection::None, none, 0});
    }
    ScsiReply writeFailCount(const std::string& serial, std::uint8_t n)
    {
        std::vector<std::uint8_t> data(512, 0);
        // The new count is the first byte of a 512-byte data-out block.
        data[0] = n;
        return send(serial, {0x06, 0x06}, DataDirection::ToDevice, data);
    }
    ScsiReply password(const std::string& serial, std::uint8_t sub, const std::string& oldPw, const std::string& newPw)
    {
        std::vector<std::uint8_t> data(512, 0);
        // The old password goes in bytes 0 to 15 and the new one from 16, so each must be at most
        // 16 bytes to stay apart.
        std::copy(oldPw.begin(), oldPw.end(), data.begin());
        std::copy(newPw.begin(), newPw.end(), data.begin() + 16);
        return send(serial, {0x0E, 0, sub, 0x55, 0xAA}, DataDirection::ToDevice, data);
    }
    std::vector<std::uint8_t> identityPage(const std::string& serial)
    {
        std::vector<std::uint8_t> page(528, 0);
        // The reply is ignored, so a refused read leaves the page all zeros.
        send(serial, {0x06, 0x05, 0, 0, 0, 0}, DataDirection::FromDevice, page);
        return page;
    }
    std::vector<std::uint8_t> statusBytes(const std::string& serial)
    {
        std::vector<std::uint8_t> data(8, 0);
        // The tests read byte 0 (0xA0, 0xA1 or 0xA2 here) and byte 1 (0xC0 after the result
        // fault).
        send(serial, {0x0D, 0, 0, 0, 8, 0}, DataDirection::FromDevice, data);
        return data;
    }

    // Runs `work` in a child process: whether it returned true there.
    static bool inChild(const std::function<bool()>& work)
    {
        const pid_t child = ::fork();
        // The child leaves through _exit, so neither gtest's nor the fixture's teardown runs in
        // it. A failure inside shows only as a nonzero exit, and a crash or signal counts as false
        // too.
        if (child == 0)
            ::_exit(work() ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // folder must come first: dir and store are initialised from it in declaration order.
    testsupport::TempDir folder{"store"};
    std::string dir = folder.string();
    emulator::DeviceStore store{dir};
};

TEST_F(Store, InvalidOrDuplicateDevicesLeaveNothingBehind)
{
    auto bad = drive();
    // Each bad config must throw and leave the devices folder empty, so create checks before
    // writing anything.
    bad.totalSectors = 32 * 2048 + 1;  // not whole units
    EXPECT_THROW(store.create(bad, true), emulator::StoreError);
    bad = drive("../escape");
    EXPECT_THROW(store.create(bad, true), emulator::StoreError);
    bad = drive();
    bad.publicSectors = 31 * 2048;  // no room for a secure area
    EXPECT_THROW(store.create(bad, true), emulator::StoreError);
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/devices"));

    store.create(drive(), true);
    // A second create with the same serial is refused, and the first device stays the only one
    // listed.
    EXPECT_THROW(store.create(drive(), true), emulator::StoreError);
    EXPECT_EQ(store.list().size(), 1u);
    store.remove("SN1");
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/devices"));
    EXPECT_THROW(store.remove("SN1"), emulator::StoreError);
}

TEST_F(Store, ImageIsSparse)
{
    auto big = drive();
    // 4096 units of 2048 sectors of 512 bytes is 4 GiB. The file must report that size yet
    // allocate under 1 MiB.
    big.totalSectors = 4096 * 2048;  // 4 GiB
    big.publicSectors = 1024 * 2048;
    store.create(big, true);
    struct stat st {};
    ASSERT_EQ(::stat(store.imagePath("SN1").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 4096LL * 2048 * 512);
    EXPECT_LT(st.st_blocks * 512, 1 << 20);
}

TEST_F(Store, WhatOneProcessWritesAnotherReads)
{
    store.create(drive(), true);
    ASSERT_EQ(identityPage("SN1")[kFailCountByte], 0);  // read once, and kept
    ASSERT_TRUE(inChild([&] {
        emulator::DeviceStore other(dir);
        std::vector<std::uint8_t> sector(512, 0x42);
        std::vector<std::uint8_t> fc(512, 0);
        fc[0] = 4;
        // A WRITE(10) of one block (bytes 7 and 8) at LBA 9 (bytes 2 to 5), sent to LUN 1 and read
        // back below at offset 9 * 512.
        std::vector<std::uint8_t> cdb = {0x2A, 0, 0, 0, 0, 9, 0x50, 0, 1, 0x48, 0, 0};
        std::vector<std::uint8_t> fcb = {0x06, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        const auto plug = other.get("SN1").state.plugCount;
        // The child uses a DeviceStore and plug count of its own. Both commands must succeed for
        // inChild to return true.
        return other.execute("SN1", plug, {cdb, DataDirection::ToDevice, sector, 1}).status == 0 &&
               other.execute("SN1", plug, {fcb, DataDirection::ToDevice, fc, 0}).status == 0;
    }));
    // The parent's store read the page before, yet it must see the child's change on its next
    // read.
    EXPECT_EQ(identityPage("SN1")[kFailCountByte], 4);
    EXPECT_EQ(store.get("SN1").state.failCount, 4);
    std::vector<std::uint8_t> back(512);
    ASSERT_EQ(store.readLun("SN1", 1, 9 * 512, back), emulator::LunRead::Ok);
    EXPECT_EQ(back, std::vector<std::uint8_t>(512, 0x42));
}

TEST_F(Store, AForkedChildKeepsToItsOwnLocksAndWatch)
{
    store.create(drive(), true);
    ASSERT_EQ(identityPage("SN1")[kFailCountByte], 0);
    // The child goes on with the store object it was born with, looking twice.
    ASSERT_TRUE(inChild([&] {
        // The child keeps using the parent's store object as fork copied it. Its write, its
        // listing and its re-read must all agree.
        return writeFailCount("SN1", 3).status == 0 && store.list().size() == 1 &&
               identityPage("SN1")[kFailCountByte] == 3;
    }));
    // Had the child read what the parent watches, the parent would not know of the change.
    EXPECT_EQ(identityPage("SN1")[kFailCountByte], 3);
    EXPECT_EQ(store.get("SN1").state.failCount, 3);
}

TEST_F(Store, AWriterKilledMidUpdateLeavesAReadableState)
{
    store.create(drive(), true);
    // Five rounds kill the writer after 20, 27, 34, 41 and 48 ms, so the kill lands at different
    // points of its loop.
    for (int round = 0; round < 5; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            emulator::DeviceStore other(dir);
            const auto plug = other.get("SN1").state.plugCount;
            std::vector<std::uint8_t> cdb = {0x06, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
            // Loops with no end, n wrapping after 255. Only SIGKILL stops it, so it may die in the
            // middle of an update.
            for (std::uint8_t n = 0;; ++n) {
                std::vector<std::uint8_t> fc(512, 0);
                fc[0] = n;
                other.execute("SN1", plug, {cdb, DataDirection::ToDevice, fc, 0});
            }
        }
        ::usleep(20000 + round * 7000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // find yields nothing for a damaged device (as the damage test shows), so this checks that
        // the state survived the kill.
        ASSERT_TRUE(store.find("SN1").has_value()) << "round " << round;
        // The lock died with the writer; the device goes on answering. Preparing the
        // security area is the one way to take the count back, so the next writer starts low.
        std::vector<std::uint8_t> status(8);
        EXPECT_EQ(send("SN1", {0x0D, 0, 0, 0, 8, 1}, DataDirection::FromDevice, status).status, 0);
        // Writing 5 must then succeed and be the value stored.
        EXPECT_EQ(writeFailCount("SN1", 5).status, 0);
        EXPECT_EQ(store.get("SN1").state.failCount, 5);
        // A line cut short by the kill must not make readJournal throw.
        EXPECT_NO_THROW(emulator::readJournal(store.journalPath("SN1")));
    }
}

TEST_F(Store, FaultsDoWhatTheySay)
{
    store.create(drive(), true);
    using emulator::FaultAction;
    using emulator::TransportFault;

    // The third command from now fails with CHECK CONDITION, twice in a row.
    store.addFault("SN1", {FaultAction::CheckCondition, std::nullopt, 2, 2, 0});
    EXPECT_EQ(testUnitReady("SN1").status, 0);
    EXPECT_EQ(testUnitReady("SN1").status, 0);
    auto r = testUnitReady("SN1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.sense.key, 0x04);
    EXPECT_EQ(testUnitReady("SN1").status, 2);
    EXPECT_EQ(testUnitReady("SN1").status, 0);

    // The next command with operation code 0x0D never reaches the drive.
    store.addFault("SN1", {FaultAction::Transport, std::uint8_t{0x0D}, 0, 1, 0});
    EXPECT_EQ(testUnitReady("SN1").transport, TransportFault::None);
    std::vector<std::uint8_t> status(8);
    // Only the 0x0D command is hit; it comes back as an I/O error. The next status read still
    // shows byte 0 at 0xA0.
    EXPECT_EQ(send("SN1", {0x0D, 0, 0, 0, 8, 0}, DataDirection::FromDevice, status).transport, TransportFault::IoError);
    EXPECT_EQ(statusBytes("SN1")[0], 0xA0);

    // A not-ready period of three commands after the next WRITE FAIL COUNT; INQUIRY is still answered.
    store.addFault("SN1", {FaultAction::NotReady, std::uint8_t{0x06}, 0, 1, 3});
    // The write itself succeeds. INQUIRY is answered without using up the period, so three TEST
    // UNIT READY commands after it still see becoming-ready.
    EXPECT_EQ(writeFailCount("SN1", 2).status, 0);
    std::vector<std::uint8_t> inquiry(44);
    EXPECT_EQ(send("SN1", {0x12, 0, 0, 0, 44}, DataDirection::FromDevice, inquiry).status, 0);
    for (int i = 0; i < 3; ++i) {
        r = testUnitReady("SN1");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.sense, emulator::sense::kBecomingReady);
    }
    EXPECT_EQ(testUnitReady("SN1").status, 0);
    // A fail count of 2 shows the write that triggered the fault was carried out.
    EXPECT_EQ(store.get("SN1").state.failCount, 2);

    // Result byte 0xC0: the next security change is not carried out.
    store.addFault("SN1", {FaultAction::ResultC0, std::nullopt, 0, 1, 0});
    // The command itself ends with status 0. Only the status bytes show that nothing changed, with
    // 0xC0 as the result. Repeating it without the fault moves byte 0 to 0xA2.
    EXPECT_EQ(password("SN1", 1, "", "secret").status, 0);
    auto s = statusBytes("SN1");
    EXPECT_EQ(s[0], 0xA0);
    EXPECT_EQ(s[1], 0xC0);
    EXPECT_EQ(password("SN1", 1, "", "secret").status, 0);
    EXPECT_EQ(statusBytes("SN1")[0], 0xA2);

    // Unplug: the command fails and the device is gone from the host.
    store.addFault("SN1", {FaultAction::Unplug, std::nullopt, 0, 1, 0});
    // Unplugging also takes away the drive letters.
    EXPECT_EQ(testUnitReady("SN1").transport, TransportFault::Unplugged);
    EXPECT_FALSE(store.get("SN1").state.plugged);
    EXPECT_TRUE(store.get("SN1").state.letters.empty());

    // After the drive is plugged back, clearFaults removes the fault just added, so the next
    // command passes.
    store.plug("SN1");
    store.addFault("SN1", {FaultAction::CheckCondition, std::nullopt, 0, 1, 0});
    store.clearFaults("SN1");
    EXPECT_EQ(testUnitReady("SN1").status, 0);
}

TEST_F(Store, JournalRecordsCommandsButNoSecret)
{
    store.create(drive(), true);
    ASSERT_EQ(password("SN1", 1, "", "Sup3rSecret").status, 0);
    ASSERT_EQ(password("SN1", 0, "Sup3rSecret", "").status, 0);
    ASSERT_EQ(password("SN1", 0, "wrongPass1", "").status, 0);
    testUnitReady("SN1");
    std::vector<std::uint8_t> bogus;
    // 0xC7 is an opcode the drive refuses; it becomes the fifth journal entry.
    send("SN1", {0xC7}, DataDirection::None, bogus);

    const auto journal = emulator::readJournal(store.journalPath("SN1"));
    // One entry per command. The last, for 0xC7, failed with CHECK CONDITION and sense 05/20/00.
    ASSERT_EQ(journal.size(), 5u);
    // The CDB is logged as hex bytes. For the 512-byte data only the direction and length are
    // logged.
    EXPECT_EQ(journal[0]["cdb"], "0e 00 01 55 aa 00 00 00 00 00 00 00");
    EXPECT_EQ(journal[0]["direction"], "out");
    EXPECT_EQ(journal[0]["length"], 512);
    EXPECT_EQ(journal[4]["status"], 2);
    EXPECT_EQ(journal[4]["sense"], "05/20/00");

    // Neither the journal nor any other file of the device holds a password in the clear.
    for (const auto& entry : std::filesystem::directory_iterator(store.devicePath("SN1"))) {
        // flash.img is skipped, since it holds the raw sectors.
        if (entry.path().filename() == "flash.img")
            continue;
        const std::string content = emulator::readWholeFile(entry.path().string());
        EXPECT_EQ(content.find("Sup3rSecret"), std::string::npos) << entry.path();
        EXPECT_EQ(content.find("53 75 70 33"), std::string::npos) << entry.path();
        EXPECT_EQ(content.find("wrongPass1"), std::string::npos) << entry.path();
    }
    // The stored hash begins with the Argon2id prefix of the PHC string format.
    EXPECT_EQ(store.get("SN1").state.passwordHash.rfind("$argon2id$", 0), 0u);

    // A torn last line (a writer killed while appending) is skipped.
    std::ofstream(store.journalPath("SN1"), std::ios::app) << "{\"lun\":0,\"cd";
    // readJournal still returns the five whole lines.
    EXPECT_EQ(emulator::readJournal(store.journalPath("SN1")).size(), 5u);
    emulator::clearJournal(store.journalPath("SN1"));
    EXPECT_TRUE(emulator::readJournal(store.journalPath("SN1")).empty());
}

TEST(Journal, ALineIsOneJsonObjectWithEveryOutcomeTheCommandHad)
{
    // journalLine logs the CDB at its own length, ten bytes here, while send pads CDBs to 12.
    std::vector<std::uint8_t> cdb = {0x28, 0, 0, 0, 0, 0x1F, 0, 0, 1, 0xA0}, data(512);
    struct Case {
        ScsiReply reply;
        bool viaHid;
        nlohmann::json extra;  // beside lun, cdb, direction, length, status, bytes
    };
    ScsiReply checked;
    checked.status = emulator::kStatusCheckCondition;
    checked.sense = {0x02, 0x3A, 0x00};
    ScsiReply lost;
    lost.transport = emulator::TransportFault::IoError;
    lost.fault = "transport";
    ScsiReply pulled;
    pulled.transport = emulator::TransportFault::Unplugged;
    pulled.fault = "unplug";
    ScsiReply moved;
    moved.bytes = 512;
    // Each case adds only the keys its outcome sets. A plain success adds none beyond the common
    // ones.
    const Case cases[] = {
        {moved, false, nlohmann::json::object()},
        {checked, false, {{"sense", "02/3a/00"}}},
        {lost, false, {{"transport", "io-error"}, {"fault", "transport"}}},
        {pulled, true, {{"transport", "unplugged"}, {"fault", "unplug"}, {"via", "hid"}}},
    };
    for (const Case& c : cases) {
        emulator::ScsiCommand command{cdb, DataDirection::FromDevice, data, 2};
        command.viaHid = c.viaHid;
        const std::string line = emulator::journalLine(command, c.reply);
        ASSERT_EQ(line.back(), '\n');
        // Exactly one newline, at the end, so each command takes one line of the file.
        ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        nlohmann::json expected = {{"lun", 2},     {"cdb", "28 00 00 00 00 1f 00 00 01 a0"},
                                   {"direction", "in"}, {"length", 512},
                                   {"status", c.reply.status}, {"bytes", c.reply.bytes}};
        // update merges the case's extra keys into the common ones.
        expected.update(c.extra);
        EXPECT_EQ(nlohmann::json::parse(line), expected) << line;
    }
}

TEST_F(Store, ExportGivesTheLunAsTheHostReadsIt)
{
    store.create(drive(), true);
    std::vector<std::uint8_t> sector(512, 0x5C);
    // LUN 1 is the public area, 8 units of 2048 sectors, and this writes 0x5C to its sector 3.
    ASSERT_EQ(send("SN1", {0x2A, 0, 0, 0, 0, 3, 0x50, 0, 1, 0x48}, DataDirection::ToDevice, sector, 1).status, 0);
    const std::string file = dir + "/public.img";
    store.exportLun("SN1", 1, file);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 8u * 2048 * 512);
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), bytes.begin() + 3 * 512));
    // The sectors on both sides stay zero, so the export keeps the LUN's own offsets.
    EXPECT_EQ(bytes[2 * 512], 0);
    EXPECT_EQ(bytes[4 * 512], 0);

    // Refused while a program holds the volume locked, and while the LUN is behind the password.
    {
        // While this object lives the volume is held exclusively; leaving the block releases it.
        emulator::FileLock locked(store.volumeLockPath("SN1", 1), emulator::FileLock::Mode::Exclusive);
        EXPECT_THROW(store.exportLun("SN1", 1, dir + "/x.img"), emulator::StoreError);
    }
    ASSERT_EQ(password("SN1", 1, "", "pw").status, 0);
    ASSERT_EQ(password("SN1", 0, "pw", "").status, 0);  // logged out
    ASSERT_EQ(statusBytes("SN1")[0], 0xA1);
    // After a password is set and then logged out, LUN 0 cannot be exported. The failed attempt
    // leaves neither the target nor a .tmp file, and LUN 5 does not exist.
    EXPECT_THROW(store.exportLun("SN1", 0, dir + "/x.img"), emulator::StoreError);
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.img"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.img.tmp"));
    EXPECT_THROW(store.exportLun("SN1", 5, dir + "/x.img"), emulator::StoreError);
}

TEST_F(Store, ExportWritesOnlyAPlainFileOfItsOwnReadableByItsOwner)
{
    store.create(drive(), true);
    const std::string victim = dir + "/victim";
    std::ofstream(victim) << "keep me";
    auto victimText = [&] {
        std::ifstream in(victim);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };

    // The old fixed temporary name, planted as a link to another file, is not followed.
    std::filesystem::create_symlink(victim, dir + "/lun.img.tmp");
    // The export must not write through the planted link. It must create a new plain file with
    // mode 0600.
    store.exportLun("SN1", 0, dir + "/lun.img");
    EXPECT_EQ(victimText(), "keep me");
    struct stat made {};
    ASSERT_EQ(::lstat((dir + "/lun.img").c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    // Replacing an older export is fine.
    EXPECT_NO_THROW(store.exportLun("SN1", 0, dir + "/lun.img"));

    // Targets that are no plain file are refused and left as they are.
    std::filesystem::create_symlink(victim, dir + "/link.img");
    // A symbolic link, a FIFO and a directory are each refused as targets, and the FIFO is still a
    // FIFO afterwards.
    EXPECT_THROW(store.exportLun("SN1", 0, dir + "/link.img"), emulator::StoreError);
    EXPECT_EQ(victimText(), "keep me");
    ASSERT_EQ(::mkfifo((dir + "/fifo.img").c_str(), 0600), 0);
    EXPECT_THROW(store.exportLun("SN1", 0, dir + "/fifo.img"), emulator::StoreError);
    struct stat fifo {};
    ASSERT_EQ(::lstat((dir + "/fifo.img").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    std::filesystem::create_directory(dir + "/folder.img");
    EXPECT_THROW(store.exportLun("SN1", 0, dir + "/folder.img"), emulator::StoreError);

    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".lun.img."), std::string::npos) << entry.path();

    // A missing flash image is named as such.
    std::filesystem::remove(store.imagePath("SN1"));
    try {
        store.exportLun("SN1", 0, dir + "/again.img");
        ADD_FAILURE() << "exported without an image";
    } catch (const emulator::StoreError& e) {
        // The error text must contain "missing".
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}

// Rewrites a device file by hand, as a person or a broken program might.
void editJson(const std::string& path, const std::function<void(nlohmann::json&)>& edit)
{
    std::ifstream in(path);
    auto json = nlohmann::json::parse(in);
    edit(json);
    // The file is rewritten in place with two-space indentation.
    std::ofstream(path, std::ios::trunc) << json.dump(2);
}

TEST_F(Store, ADamagedFileMakesTheDeviceDamagedWithTheFileAndTheReason)
{
    struct Case {
        const char* file;
        std::function<void(const std::string& folder)> harm;
        const char* reason;  // a part of the reason given
    };
    // json builds a harm that edits one JSON file in the device folder; config and state fix which
    // file. write replaces a file's whole text.
    auto json = [](const char* file, std::function<void(nlohmann::json&)> edit) {
        return [file, edit](const std::string& folder) { editJson(folder + "/" + file, edit); };
    };
    auto config = [&](std::function<void(nlohmann::json&)> edit) { return json("config.json", edit); };
    auto state = [&](std::function<void(nlohmann::json&)> edit) { return json("state.json", edit); };
    auto write = [](const char* file, const char* text) {
        return [file, text](const std::string& folder) { std::ofstream(folder + "/" + file) << text; };
    };
    // Each case damages one file in one way, and reason is matched as a substring of the reported
    // reason.
    const Case cases[] = {
        {"config.json", [](const std::string& f) { std::filesystem::remove(f + "/config.json"); }, "missing"},
        {"config.json", write("config.json", "{\"serial\": "), "no valid JSON"},
        {"config.json", write("config.json", "[1, 2]"), "no JSON object"},
        {"config.json", config([](auto& j) { j["type"] = 263; }), "\"type\" is 263"},
        {"config.json", config([](auto& j) { j.erase("unit_sectors"); }), "\"unit_sectors\" is missing"},
        {"config.json", config([](auto& j) { j["total_sectors"] = 32 * 2048 + 1; }), "whole number of units"},
        {"config.json", config([](auto& j) { j["extra_sectors"] = 32 * 2048; }), "extra sectors"},
        {"config.json", config([](auto& j) { j["serial"] = "OTHER"; }), "not the folder's name"},
        {"state.json", state([](auto& j) { j["security"] = 0x17; }), "security byte 0x17"},
        {"state.json", state([](auto& j) { j["security"] = 0xA1; }), "says a password is set"},
        {"state.json", state([](auto& j) { j["security"] = 0xA3; }), "state without a password (0xA0)"},
        {"state.json", state([](auto& j) { j["password_hash"] = "plain"; }), "says no password is set"},
        {"state.json",
         state([](auto& j) {
             j["security"] = 0xA1;
             j["password_hash"] = "plain";
         }),
         "not an Argon2id hash"},
        {"state.json", state([](auto& j) { j["result"] = 0x55; }), "result byte 0x55"},
        {"state.json", state([](auto& j) { j["fail_count"] = 300; }), "\"fail_count\" is 300"},
        {"state.json", state([](auto& j) { j["fail_count"] = -1; }), "\"fail_count\" is -1"},
        {"state.json", state([](auto& j) { j["fail_count"] = 2.5; }), "\"fail_count\" is 2.5"},
        {"state.json", state([](auto& j) { j["public_sectors"] = 3; }), "public size 3"},
        {"state.json", state([](auto& j) { j["public_sectors"] = 31 * 2048; }), "public size 63488"},
        {"state.json", state([](auto& j) { j["letters"] = {"a", "E"}; }), "drive letter \"a\""},
        {"state.json", state([](auto& j) { j["letters"] = {"D", "D"}; }), "given to two LUNs"},
        {"state.json", state([](auto& j) { j["letters"] = {"D"}; }), "holds 1 drive letters"},
        {"state.json", state([](auto& j) { j["plugged"] = false; }), "unplugged drive holds drive letters"},
        {"state.json", state([](auto& j) { j["plugged"] = "yes"; }), "not true or false"},
        {"state.json", state([](auto& j) { j["hint"] = "zz"; }), "\"hint\""},
        {"state.json", state([](auto& j) { j["switch_step"] = 6; }), "HID-mode switch"},
        {"state.json", state([](auto& j) { j["faults"] = {{{"action", "explode"}}}; }), "\"action\""},
        {"flash.img", [](const std::string& f) { std::filesystem::remove(f + "/flash.img"); }, "missing"},
        {"flash.img", [](const std::string& f) { std::filesystem::resize_file(f + "/flash.img", 512); },
         "short of the capacity"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string serial = "SN-D" + std::to_string(i);
        // Each case gets a serial of its own; SCOPED_TRACE puts it and the reason into any failure
        // message.
        SCOPED_TRACE(serial + " " + c.reason);
        store.create(drive(serial), true);
        // Read before the harm, because get throws once the device is damaged.
        const auto plugCount = store.get(serial).state.plugCount;
        c.harm(store.devicePath(serial));

        // Listed apart, with its file and why; never as a device.
        EXPECT_TRUE(store.list().empty());
        const auto damaged = store.damaged();
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_EQ(damaged[0].serial, serial);
        EXPECT_EQ(damaged[0].file, store.devicePath(serial) + "/" + c.file);
        EXPECT_NE(damaged[0].reason.find(c.reason), std::string::npos) << damaged[0].reason;
        EXPECT_FALSE(store.find(serial));
        // damage(serial) gives the same reason that damaged() listed.
        ASSERT_TRUE(store.damage(serial));
        EXPECT_EQ(store.damage(serial)->reason, damaged[0].reason);

        // Nothing runs on it: commands find it gone, tools get the damage named.
        EXPECT_EQ(testUnitReadyOn(serial, plugCount).transport, emulator::TransportFault::Unplugged);
        // Each tool call must throw a StoreError whose text contains the reason.
        auto refused = [&](const char* what, auto attempt) {
            try {
                attempt();
                ADD_FAILURE() << what << " went through on a damaged device";
            } catch (const emulator::StoreError& e) {
                EXPECT_NE(std::string(e.what()).find(damaged[0].reason), std::string::npos) << e.what();
            }
        };
        refused("get", [&] { store.get(serial); });
        refused("plug", [&] { store.plug(serial); });
        refused("clearFaults", [&] { store.clearFaults(serial); });
        refused("create", [&] { store.create(drive(serial), true); });
        std::vector<std::uint8_t> sector(512);
        // Reading a LUN reports NotPresent rather than throwing.
        EXPECT_EQ(store.readLun(serial, 1, 0, sector), emulator::LunRead::NotPresent);

        // remove works on a damaged device and empties both the damaged listing and the devices
        // folder.
        store.remove(serial);
        EXPECT_TRUE(store.damaged().empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir + "/devices"));
    }
}

}  // namespace
