// udvctl in its own processes on stand-in drives: what it writes where, its JSON, its exit
// codes, and what it refuses before any drive is touched.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "emulator/Journal.h"
#include "emulator/PasswordHash.h"
#include "tests/support/CommandRun.h"
#include "tests/support/StandInFixture.h"

namespace {

// What a run of udvctl wrote where, and how it ended.
struct Answer {
    // Stays -1 unless the run sets it.
    int exitCode = -1;
    std::string out, err;
};

// A state directory of stand-in drives that udvctl, in its own processes, works on.
class Udvctl : public StandInFixture {
protected:
    // Runs udvctl with `arguments` (and `input` on standard input) as an administrator, or
    // without administrator rights (HID mode).
    Answer udvctl(const std::string& arguments, const std::string& input = "", bool administrator = true)
    {
        // Standard error goes to a file in the state folder and is read back after the run;
        // standard output comes from RunCommand.
        const std::string errors = dir() + "/stderr";
        // The input becomes printf's format, so a C++ "\\n" reaches udvctl as a newline.
        // UDV_EMULATOR_ADMIN=0 is added only for a run without administrator rights.
        const auto run = testsupport::RunCommand(
            "printf '" + input + "' | UDV_PLATFORM=emulated UDV_EMULATOR_CLOCK=virtual UDV_EMULATOR_DIR=" + dir() +
            (administrator ? "" : " UDV_EMULATOR_ADMIN=0") + " " + UDVCTL_PATH + " " + arguments + " 2>" + errors);
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return {run.exitCode, run.output, text.str()};
    }

    // A plugged-in drive, with the password "Pa55" (logged out) when asked, and a hint.
    std::string drive(std::uint8_t type, const std::string& serial, bool password = false,
                      const std::string& hint = "")
    {
        const auto config = smallDrive(type, serial);
        // The hint bytes are always copied in. Only with a password are the hash and the locked
        // security state set too.
        return store().create(config, true, [&](emulator::ControllerState& s) {
            std::copy(hint.begin(), hint.end(), s.hint.begin());
            if (!password)
                return;
            const std::string pw = "Pa55";
            // The hash is made with the drive's own hashCost.
            s.passwordHash = *emulator::hashPassword(
                std::span(reinterpret_cast<const std::uint8_t*>(pw.data()), pw.size()), config.hashCost);
            s.security = emulator::kStateLocked;
        });
    }
    // The first character of the letter string for that LUN; at throws when the drive has no such
    // LUN.
    char letter(const std::string& serial, std::size_t lun) { return store().get(serial).state.letters.at(lun).at(0); }
};

// Collects only top-level keys, as a set, so comparisons ignore key order and values.
std::set<std::string> keysOf(const nlohmann::json& object)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.insert(key);
    return keys;
}

TEST_F(Udvctl, ListAndInfoAnswerInJsonWithStableKeys)
{
    const std::string locked = drive(7, "SN-JSON-7", true);
    drive(8, "SN-JSON-8");
    const std::set<std::string> infoKeys = {
        "drive", "serial", "mode", "vendor_id", "product_id", "manufacturer", "product", "firmware",
        "device_code", "controller_code", "public_sectors", "secure_sectors", "ap_sectors", "reserved_sectors",
        "password_set", "logged_in", "wrong_passwords", "max_wrong_passwords"};

    const Answer listed = udvctl("list --json");
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const auto devices = nlohmann::json::parse(listed.out).at("devices");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(keysOf(devices[0]), (std::set<std::string>{"letters", "secure", "public", "ap", "info"}));
    // A type 7 drive lists the letters of LUN 0 and LUN 1. Its secure letter is that of LUN 0, and
    // it has no AP letter.
    EXPECT_EQ(devices[0]["letters"], nlohmann::json::array({std::string(1, letter(locked, 0)), std::string(1, letter(locked, 1))}));
    EXPECT_EQ(devices[0]["secure"], std::string(1, letter(locked, 0)));
    EXPECT_TRUE(devices[0]["ap"].is_null());
    EXPECT_EQ(keysOf(devices[0]["info"]), infoKeys);
    EXPECT_EQ(devices[0]["info"]["serial"], "SN-JSON-7");
    EXPECT_EQ(devices[0]["info"]["password_set"], true);
    EXPECT_EQ(devices[0]["info"]["logged_in"], false);
    EXPECT_EQ(devices[1]["info"]["mode"], 8);

    // info accepts any of the drive's letters; here it gets the one for LUN 1.
    const Answer info = udvctl(std::string("info ") + letter(locked, 1) + " --json");
    ASSERT_EQ(info.exitCode, 0) << info.err;
    const auto record = nlohmann::json::parse(info.out);
    EXPECT_EQ(keysOf(record), infoKeys);
    EXPECT_EQ(record["vendor_id"], "3C7A");
    EXPECT_EQ(record["max_wrong_passwords"], 6);

    // An unknown letter is an SDK error: exit 1, and an error object with code 34 on standard
    // output.
    const Answer missing = udvctl("info Z --json");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(nlohmann::json::parse(missing.out), (nlohmann::json{{"error", {{"code", 34}, {"text", "Device Error"}}}}));
}

TEST_F(Udvctl, ListsMoreThanSixteenDrives)
{
    // Seventeen drives, serials SN-MANY-10 to SN-MANY-26: one more than sixteen.
    for (int i = 0; i < 17; ++i)
        drive(8, "SN-MANY-" + std::to_string(10 + i));
    const Answer text = udvctl("list");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    std::size_t devices = 0;
    // Counts each "device:" in the text listing, one per drive.
    for (std::size_t at = text.out.find("device:"); at != std::string::npos; at = text.out.find("device:", at + 1))
        ++devices;
    EXPECT_EQ(devices, 17u);
    const Answer json = udvctl("list --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["devices"].size(), 17u);
}

TEST_F(Udvctl, StandardOutputCarriesTheAnswersOnlyAndVerboseTracesToStandardError)
{
    drive(7, "SN-QUIET");
    // Both paths to the drive must give the same standard output. In HID mode, --verbose also
    // writes traces naming GetStringDescriptor to standard error.
    for (bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "pass-through" : "HID");
        const Answer quiet = udvctl("list", "", administrator);
        ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
        EXPECT_EQ(quiet.out.rfind("device: letters", 0), 0u) << quiet.out;
        EXPECT_EQ(quiet.out.find('\0'), std::string::npos);
        EXPECT_EQ(quiet.err, "");
        const Answer verbose = udvctl("list --verbose", "", administrator);
        EXPECT_EQ(verbose.out, quiet.out);
        if (!administrator) {
            EXPECT_NE(verbose.err.find("GetStringDescriptor"), std::string::npos) << verbose.err;
        }
    }
}

TEST_F(Udvctl, HintsAreShownWithTheirControlBytesEscaped)
{
    // The hint holds ESC, BEL and a backslash. udvctl prints control bytes as \xHH in upper case
    // and doubles the backslash.
    const std::string serial = drive(7, "SN-HINT", true, "a\x1b[2Jb\x07\\");
    const Answer hint = udvctl(std::string("hint ") + letter(serial, 0));
    ASSERT_EQ(hint.exitCode, 0) << hint.err;
    EXPECT_EQ(hint.out, "a\\x1B[2Jb\\x07\\\\\n");
}

TEST_F(Udvctl, LabelsFatDoesNotAllowAreRefusedBeforeTheDriveIsTouched)
{
    const std::string serial = drive(7, "SN-LABEL", true);
    const std::string reset = std::string("reset ") + letter(serial, 0) + " --yes --label ";
    // Each label goes through the shell: lower case, twelve characters, a dot, an asterisk, a
    // leading space, a tab made by printf, and non-ASCII bytes. Each must end with exit 2 and an
    // empty journal.
    for (const char* label : {"'secure'", "TWELVE_CHARS", "A.B", "'A*B'", "' LEAD'", "\"$(printf 'A\\tB')\"",
                              "\"$(printf '\\303\\211T\\303\\211')\""}) {
        SCOPED_TRACE(label);
        const Answer refused = udvctl(reset + label);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find("is refused"), std::string::npos) << refused.err;
        EXPECT_TRUE(emulator::readJournal(store().journalPath(serial)).empty()) << "the drive was asked something";
    }
    // Upper case, digits, a space and an underscore within 11 characters are taken, and the reset
    // clears the password.
    const Answer accepted = udvctl(reset + "'MY DATA_1'");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;
    EXPECT_FALSE(store().get(serial).state.passwordSet());
}

TEST_F(Udvctl, ExitCodesTellRefusalsFromSdkErrors)
{
    const std::string serial = drive(7, "SN-EXIT");
    const std::string pub(1, letter(serial, 1));
    // Exit 2 marks a refusal of the command line or its input; exit 1 marks an SDK error, whose
    // code appears in parentheses on standard error.
    EXPECT_EQ(udvctl("info").exitCode, 2) << "no drive letter";
    EXPECT_EQ(udvctl("login " + pub).exitCode, 2) << "no password on standard input";
    EXPECT_EQ(udvctl("set-password " + pub, "one\\ntwo\\n").exitCode, 2) << "two new passwords that differ";
    // The drive has no password, so the login fails in the SDK with code 53.
    const Answer noPassword = udvctl("login " + pub, "Pa55\\n");
    EXPECT_EQ(noPassword.exitCode, 1);
    EXPECT_NE(noPassword.err.find("(53)"), std::string::npos) << noPassword.err;
    EXPECT_EQ(udvctl("--help").exitCode, 0);
}

}  // namespace
