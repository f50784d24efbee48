// vdrive from the command line, in its own processes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "emulator/DeviceStore.h"
#include "tests/support/TempDir.h"

namespace {

// Result of one tool run: the shell exit status, and stdout and stderr merged into one text.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// Each test gets a fresh temporary folder, and every command it runs points at that folder, so
// tests share no drives or windows.
class Vdrive : public ::testing::Test {
protected:

    // Runs the tool through a shell and reads its output to the end before closing the pipe; a
    // non-empty input is fed to stdin as one line.
    ToolRun vdrive(const std::string& arguments, const std::string& input = "")
    {
        // The environment variable is set for this command only, so the tool works in the test
        // folder; 2>&1 puts refusal messages in out, which the refusal test needs.
        std::string command = "UDV_EMULATOR_DIR=" + dir + " " + VDRIVE_PATH + " " + arguments + " 2>&1";
        if (!input.empty())
            command = "printf '%s\\n' '" + input + "' | " + command;
        ToolRun run;
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.out.append(buffer, n);
        const int status = ::pclose(pipe);
        // A tool killed by a signal has no exit code and reports -1, which still counts as a
        // non-zero exit.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // folder must be declared before dir: members are built in declaration order, and dir reads
    // the path from folder.
    testsupport::TempDir folder{"vdrive"};
    std::string dir = folder.string();
};

TEST_F(Vdrive, CreateShowPlugUnplugRemove)
{
    ToolRun created = vdrive("create --type 7 --size-mib 64 --hash-cost min");
    ASSERT_EQ(created.exitCode, 0) << created.out;
    // The first line that create prints is the serial, which every later command in this test
    // needs.
    const std::string serial = created.out.substr(0, created.out.find('\n'));
    ASSERT_FALSE(serial.empty());

    ToolRun shown = vdrive("show " + serial + " --json");
    ASSERT_EQ(shown.exitCode, 0) << shown.out;
    const auto j = nlohmann::json::parse(shown.out);
    for (const char* key : {"serial", "type", "plugged", "letters", "state", "fail_count", "password_set",
                            "public_sectors", "secure_sectors", "ap_sectors", "unit_sectors", "image", "lun_offsets"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["serial"], serial);
    EXPECT_EQ(j["plugged"], true);
    EXPECT_EQ(j["letters"], nlohmann::json::array({"D", "E"}));
    EXPECT_EQ(j["state"], "0xA0");
    EXPECT_EQ(j["unit_sectors"], 8192);
    // 64 MiB is 64 * 2048 = 131072 sectors of 512 bytes; the public and secure areas plus the
    // 8192-sector unit fill all of it.
    EXPECT_EQ(j["public_sectors"].get<int>() + j["secure_sectors"].get<int>() + 8192, 64 * 2048);
    EXPECT_EQ(j["lun_offsets"][1], 0);  // the public area opens the image
    // The secure LUN follows the public area in the image, so its byte offset is public_sectors *
    // 512.
    EXPECT_EQ(j["lun_offsets"][0], j["public_sectors"].get<long>() * 512);

    EXPECT_EQ(vdrive("unplug " + serial).exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(vdrive("show " + serial + " --json").out)["letters"],
              nlohmann::json::array({"", ""}));
    EXPECT_EQ(vdrive("plug " + serial).exitCode, 0);
    EXPECT_NE(vdrive("list").out.find(serial), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(vdrive("list --json").out).size(), 1u);
    EXPECT_EQ(vdrive("remove " + serial).exitCode, 0);
    EXPECT_NE(vdrive("show " + serial + " --json").exitCode, 0);
}

TEST_F(Vdrive, HidTypeAndHidModeShow)
{
    ASSERT_EQ(vdrive("create --type 7 --size-mib 64 --hash-cost min --serial HID2 --hid-type 2").exitCode, 0);
    auto shown = nlohmann::json::parse(vdrive("show HID2 --json").out);
    EXPECT_EQ(shown["hid_type"], 2);
    EXPECT_EQ(shown["hid_mode"], false);
    emulator::DeviceStore store(dir);
    // Sets HID mode straight in the stored state, without the string-read sequence that a host
    // would use.
    store.modifyState("HID2", [](emulator::ControllerState& s) { s.hidMode = true; });
    EXPECT_EQ(nlohmann::json::parse(vdrive("show HID2 --json").out)["hid_mode"], true);
    // Plugged in again, a drive starts in storage mode.
    ASSERT_EQ(vdrive("unplug HID2").exitCode, 0);
    ASSERT_EQ(vdrive("plug HID2").exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(vdrive("show HID2 --json").out)["hid_mode"], false);
}

TEST_F(Vdrive, RefusalsExitNonZeroAndLeaveNothing)
{
    // Each line must fail on its own; fault and export name a serial that was never created.
    const char* bad[] = {
        "create --type 7 --size-mib 6",                         // not whole units
        "create --type 7 --size-mib 64 --serial 'a b'",
        "create --type 7 --size-mib 64 --rd-format c9",
        "create --type 7 --size-mib 64 --hint lonely",          // a hint needs a password
        "create --size-mib 64 --password secret",               // no password on the command line
        "create --type 7 --size-mib 64 --hid-type 3",
        "create --type 7 --size-mib 64 --hid-product-id 0x5EC1",  // type 1 needs another id
        "fault NOPE --action transport",
        "export NOPE --lun 0 /tmp/never",
    };
    for (const char* arguments : bad) {
        ToolRun run = vdrive(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        EXPECT_FALSE(run.out.empty()) << arguments;
    }
    emulator::DeviceStore store(dir);
    // Even after the refusals, the store holds no drive, so no refused create left a half-made
    // drive behind.
    EXPECT_TRUE(store.list().empty());
}

TEST_F(Vdrive, PasswordFromStdinFaultsJournalAndExport)
{
    // The password reaches the tool only through stdin, as printf's one line, never as an
    // argument.
    ToolRun created = vdrive("create --type 7 --size-mib 64 --serial LOCKED1 --hash-cost min --password-stdin --hint clue "
                         "--fail-count 2",
                         "s3cret");
    ASSERT_EQ(created.exitCode, 0) << created.out;
    const auto j = nlohmann::json::parse(vdrive("show LOCKED1 --json").out);
    // A drive with a password is reported with state 0xA1; the one without a password above shows
    // 0xA0.
    EXPECT_EQ(j["state"], "0xA1");
    EXPECT_EQ(j["password_set"], true);
    EXPECT_EQ(j["fail_count"], 2);

    // The secure LUN is locked: no export; the public one exports.
    EXPECT_NE(vdrive("export LOCKED1 --lun 0 " + dir + "/secure.img").exitCode, 0);
    EXPECT_EQ(vdrive("export LOCKED1 --lun 1 " + dir + "/public.img").exitCode, 0);
    // Only the public LUN can be exported while the drive is locked, and its file holds exactly
    // public_sectors * 512 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir + "/public.img"), j["public_sectors"].get<std::uintmax_t>() * 512);

    // Adds one rule: the next two commands with opcode 0x00 end in a check condition.
    ASSERT_EQ(vdrive("fault LOCKED1 --action check-condition --opcode 0x00 --times 2").exitCode, 0);
    emulator::DeviceStore store(dir);
    ASSERT_EQ(store.get("LOCKED1").state.faults.rules.size(), 1u);
    // A 12-byte all-zero CDB has opcode 0x00, so the rule matches it; the reply's sense key must
    // be 0x04.
    std::vector<std::uint8_t> cdb(12, 0), none;
    const auto plug = store.get("LOCKED1").state.plugCount;
    EXPECT_EQ(store.execute("LOCKED1", plug, {cdb, emulator::DataDirection::None, none, 1}).sense.key, 0x04);
    // --clear prints the journal and then empties it; the next read must return an empty array.
    const auto journal = nlohmann::json::parse(vdrive("journal LOCKED1 --json --clear").out);
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0]["fault"], "check-condition");
    EXPECT_TRUE(nlohmann::json::parse(vdrive("journal LOCKED1 --json").out).empty());
    EXPECT_EQ(vdrive("fault LOCKED1 --clear").exitCode, 0);
    EXPECT_TRUE(store.get("LOCKED1").state.faults.rules.empty());
}

TEST_F(Vdrive, WindowOpenListCloseAndClosed)
{
    const ToolRun opened = vdrive("window open 'SECURE (E:)'");
    ASSERT_EQ(opened.exitCode, 0) << opened.out;
    EXPECT_EQ(opened.out, "1\n");
    // Window ids count up from 1 in the order of opening; this title holds non-ASCII UTF-8 and
    // must come back unchanged in the JSON list.
    EXPECT_EQ(vdrive("window open 'Caf\xC3\xA9'").out, "2\n");

    const auto listed = nlohmann::json::parse(vdrive("window list --json").out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["id"], 1);
    EXPECT_EQ(listed[0]["title"], "SECURE (E:)");
    EXPECT_EQ(listed[1]["title"], "Caf\xC3\xA9");
    // The plain listing puts the id, two spaces, and then the title on each line.
    EXPECT_NE(vdrive("window list").out.find("1  SECURE (E:)"), std::string::npos);

    EXPECT_TRUE(nlohmann::json::parse(vdrive("window closed --json").out).empty());
    EXPECT_EQ(vdrive("window close 1").exitCode, 0);
    // Closing an id that is already closed is refused, and the closed list still holds just one
    // entry.
    EXPECT_NE(vdrive("window close 1").exitCode, 0);  // already gone
    const auto closed = nlohmann::json::parse(vdrive("window closed --json").out);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["title"], "SECURE (E:)");
    EXPECT_EQ(nlohmann::json::parse(vdrive("window list --json").out).size(), 1u);
    EXPECT_NE(vdrive("window").exitCode, 0);  // a window command is needed

    // Ids are never reused.
    EXPECT_EQ(vdrive("window open again").out, "3\n");
}

TEST_F(Vdrive, ExportOfALargeMostlyEmptyLunSkipsItsHoles)
{
    // 16452 MiB is 64 MiB public, 4 MiB unit (8192 sectors) and 16384 MiB, which is a 16 GiB
    // secure LUN.
    ASSERT_EQ(vdrive("create --type 7 --size-mib 16452 --public-mib 64 --serial BIG1 --hash-cost min").exitCode, 0);
    emulator::DeviceStore store(dir);
    // A few bytes in the middle of the 16 GiB secure LUN.
    std::vector<std::uint8_t> cdb = {0x2A, 0, 0, 0x80, 0, 0, 0, 0, 1, 0, 0, 0}, data(512, 0x5A);
    const auto plug = store.get("BIG1").state.plugCount;
    ASSERT_EQ(store.execute("BIG1", plug, {cdb, emulator::DataDirection::ToDevice, data, 0}).status, 0);
    ASSERT_EQ(vdrive("export BIG1 --lun 0 " + dir + "/secure.img").exitCode, 0);
    // The exported file has the LUN's full size, 16 << 30 bytes, even though only one block was
    // written.
    EXPECT_EQ(std::filesystem::file_size(dir + "/secure.img"), 16ull << 30);
    FILE* f = std::fopen((dir + "/secure.img").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // 0x800000 sectors * 512 bytes reaches the written block at 4 GiB.
    std::fseek(f, 0x800000L * 512, SEEK_SET);
    EXPECT_EQ(std::fgetc(f), 0x5A);
    std::fclose(f);
}

TEST_F(Vdrive, ADamagedDriveIsListedAsSuchShownAndRemoved)
{
    ASSERT_EQ(vdrive("create --type 7 --size-mib 64 --hash-cost min --serial GOOD1").exitCode, 0);
    ASSERT_EQ(vdrive("create --type 7 --size-mib 64 --hash-cost min --serial BROKEN1").exitCode, 0);
    // Puts a fail_count of 300 straight into the stored state file, a value the tool then reports
    // as the reason the drive is damaged.
    const std::string statePath = dir + "/devices/BROKEN1/state.json";
    std::ifstream in(statePath);
    auto state = nlohmann::json::parse(in);
    state["fail_count"] = 300;
    std::ofstream(statePath, std::ios::trunc) << state.dump();

    const ToolRun listed = vdrive("list");
    ASSERT_EQ(listed.exitCode, 0) << listed.out;
    EXPECT_NE(listed.out.find("GOOD1"), std::string::npos) << listed.out;
    const auto line = listed.out.substr(listed.out.find("BROKEN1"));
    // A damaged drive still shows in the list, with the file that failed and the reason, and does
    // not stop other drives from being listed.
    EXPECT_NE(line.find("DAMAGED  state.json: \"fail_count\" is 300"), std::string::npos) << listed.out;
    const auto json = nlohmann::json::parse(vdrive("list --json").out);
    ASSERT_EQ(json.size(), 2u);
    // The JSON list gives BROKEN1 first and marks each entry with damaged, and the path of the
    // state file for the damaged one.
    EXPECT_EQ(json[0]["serial"], "BROKEN1");
    EXPECT_EQ(json[0]["damaged"], true);
    EXPECT_EQ(json[0]["file"], statePath);
    EXPECT_EQ(json[1]["damaged"], false);

    const ToolRun shown = vdrive("show BROKEN1");
    EXPECT_EQ(shown.exitCode, 0) << shown.out;
    EXPECT_NE(shown.out.find("reason: \"fail_count\" is 300"), std::string::npos) << shown.out;
    EXPECT_EQ(nlohmann::json::parse(vdrive("show BROKEN1 --json").out)["damaged"], true);

    // Creating a drive under a damaged drive's serial is refused and names the damage; plug is
    // refused too.
    const ToolRun again = vdrive("create --type 7 --size-mib 64 --hash-cost min --serial BROKEN1");
    EXPECT_NE(again.exitCode, 0);
    EXPECT_NE(again.out.find("damaged"), std::string::npos) << again.out;
    EXPECT_NE(vdrive("plug BROKEN1").exitCode, 0);

    // Only remove works on a damaged drive, and it deletes the drive's whole folder.
    EXPECT_EQ(vdrive("remove BROKEN1").exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/devices/BROKEN1"));
    EXPECT_EQ(nlohmann::json::parse(vdrive("list --json").out).size(), 1u);
}

}  // namespace
