// udvctl: the SDK from the command line. Lists the secure drives and logs in and out of
// them, manages the password and its hint, resizes the partitions and resets a drive.
// Passwords are read from the terminal without echo (or from standard input), never taken
// from the command line. Standard output carries the answers only; the SDK's trace is off,
// or on standard error with --verbose.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sdk/udv.h"
#include "tools/udvctl/DeviceReport.h"
#include "tools/udvctl/FatLabel.h"
#include "tools/udvctl/PrintableText.h"
#include "tools/udvctl/ResultText.h"
#include "tools/udvctl/SecretInput.h"

namespace {

// Converts --public-mib to sectors: 100 MiB becomes 204800 sectors.
constexpr std::uint32_t kSectorsPerMib = 2048;

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitSdkError = 1;
constexpr int kExitRefused = 2;
constexpr int kExitNoDrive = 3;

// Printed as the help footer; the numbers must match the constants above.
constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  done\n"
    "  1  the SDK answered with an error (its text and result code are printed)\n"
    "  2  refused before any drive was touched: a wrong command line, a label FAT does not\n"
    "     allow, no password given, or two new passwords that differ\n"
    "  3  no secure drive is attached (or none this user may reach: see docs/LINUX.md)";

// Success goes to standard output, failure with its text and code to standard error. The result
// passes through so a caller can report and keep it in one expression.
int report(const char* what, int result)
{
    if (result == UDV_OK)
        std::printf("%s: done\n", what);
    else
        std::fprintf(stderr, "%s: %s (%d)\n", what, ResultText(result).c_str(), result);
    return result;
}

// Every SDK error becomes exit code 1; the exact code appears only in the printed message.
int exitCodeOf(int result)
{
    return result == UDV_OK ? kExitDone : kExitSdkError;
}

// The SDK opened and the drives listed for the length of one command.
class Session {
public:
    // Opens the SDK and lists its devices. On any failure _result holds the error and entries() is
    // empty.
    Session()
    {
        std::uint32_t version = 0;
        _result = UDV_InitAPI(&version);
        if (_result != UDV_OK)
            return;
        // Room for every device the SDK can list, so the listing never runs short of entries.
        _entries.resize(UDV_MAX_DEVICES);
        for (auto& e : _entries)
            e.size = sizeof(UDV_TokenListEntry);
        std::uint32_t count = static_cast<std::uint32_t>(_entries.size());
        // count goes in as the capacity and comes back as the number filled; on failure the vector
        // is emptied so no unfilled record is shown.
        _result = UDV_ListTokens(_entries.data(), &count, nullptr, nullptr, 0);
        _entries.resize(_result == UDV_OK ? count : 0);
    }
    // Runs whether or not init succeeded.
    ~Session() { UDV_CloseAPI(); }
    int result() const { return _result; }
    const std::vector<UDV_TokenListEntry>& entries() const { return _entries; }

private:
    int _result = UDV_OK;
    std::vector<UDV_TokenListEntry> _entries;
};

char driveOf(const std::string& text)
{
    // Only the first character counts, upper-cased: "e:", "e" and "Ex" all give 'E'; an empty
    // string gives '\0'.
    return text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

UDV_DeviceInfo infoOf(char drive, int& result)
{
    UDV_DeviceInfo info{};
    // The size field is set before the call, as for list entries.
    info.size = sizeof info;
    result = UDV_GetDeviceInfo(drive, &info);
    return info;
}

// The drive whose information describes a listed device.
char describingDrive(const UDV_TokenListEntry& e)
{
    // Secure letter first, then public, then AP; zero when the entry has none.
    return e.secureLetter ? e.secureLetter : e.publicLetter ? e.publicLetter : e.apLetter;
}

// A session that could not list the drives ends the command with its result. Finding no
// drive at all is said as such: it is what a user sees most often, and no SDK failure.
int listingFailed(const Session& session, bool json)
{
    // No drive found gives exit 3 and, in JSON, an empty devices array rather than an error
    // object.
    if (session.result() == UDV_ERR_DRIVE_NOT_FOUND) {
        if (json)
            PrintJson({{"devices", nlohmann::json::array()}});
        else
            std::puts("No secure drive is attached.");
        return kExitNoDrive;
    }
    if (json)
        PrintJson(ErrorJson(session.result()));
    else
        report("list", session.result());
    return exitCodeOf(session.result());
}

int listDrives(bool json)
{
    Session session;
    if (session.result() != UDV_OK)
        return listingFailed(session, json);
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& e : session.entries()) {
        const char drive = describingDrive(e);
        int result = 0;
        // A failed info call does not stop the listing: the error is attached to that device or
        // printed under it.
        const auto info = infoOf(drive, result);
        if (json) {
            nlohmann::json device = EntryJson(e);
            if (result == UDV_OK)
                device["info"] = InfoJson(drive, info);
            else
                device.update(ErrorJson(result));
            devices.push_back(device);
            continue;
        }
        PrintEntry(e);
        if (result == UDV_OK)
            PrintInfo(drive, info);
        else
            std::printf("  %s (%d)\n", ResultText(result).c_str(), result);
    }
    if (json)
        PrintJson({{"devices", devices}});
    // Once listing succeeded the exit is 0, even if some devices' info failed.
    return kExitDone;
}

// Asks for a password; an empty answer or a closed input gives nothing.
bool askPassword(const char* prompt, std::string& password)
{
    // An empty line is refused the same as a closed input.
    if (!ReadSecret(prompt, password) || password.empty()) {
        std::fprintf(stderr, "no password given\n");
        return false;
    }
    return true;
}

bool askNewPassword(std::string& password)
{
    std::string again;
    // Short-circuit: the second prompt only appears after a first answer was accepted.
    if (!askPassword("New password: ", password) || !askPassword("Repeat the new password: ", again))
        return false;
    // The copy is wiped as soon as it is compared; the new password stays in the caller's buffer
    // for the caller to wipe.
    const bool same = password == again;
    WipeSecret(again);
    if (!same)
        std::fprintf(stderr, "the two passwords differ\n");
    return same;
}

std::uint32_t length(const std::string& text)
{
    return static_cast<std::uint32_t>(text.size());
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"udvctl: the secure drives through the Corvane Lock SDK"};
    app.footer(kExitCodes);
    // Exactly one command must be given.
    app.require_subcommand(1);
    // Options a command does not know are passed to the main app, so --verbose may come after the
    // command.
    app.fallthrough();  // --verbose before or after the command
    std::string driveText, hint, label = "SECURE";
    std::uint32_t publicMib = 0, mode = 1;
    bool noFormat = false, yes = false, verbose = false, json = false;

    app.add_flag("--verbose", verbose, "write the SDK's trace to standard error");
    auto* list = app.add_subcommand("list", "list the secure drives");
    list->add_flag("--json", json, "as JSON");
    // A required positional; every command except list takes a drive, and they share driveText.
    auto addDrive = [&](CLI::App* command) { command->add_option("drive", driveText, "a drive letter of the device")->required(); };
    auto* info = app.add_subcommand("info", "describe a device");
    info->add_flag("--json", json, "as JSON");
    auto* login = app.add_subcommand("login", "open the secure partition");
    auto* logout = app.add_subcommand("logout", "lock the secure partition");
    auto* setPassword = app.add_subcommand("set-password", "set the first password");
    setPassword->add_option("--hint", hint, "password hint (at most 32 bytes)");
    auto* changePassword = app.add_subcommand("change-password", "change the password and hint");
    changePassword->add_option("--hint", hint, "new password hint (at most 32 bytes)");
    auto* disablePassword = app.add_subcommand("disable-password", "remove the password");
    auto* showHint = app.add_subcommand("hint", "show the password hint");
    auto* resize = app.add_subcommand("resize", "split the capacity anew: erases both partitions");
    resize->add_option("--public-mib", publicMib, "size of the public partition in MiB")->required();
    resize->add_flag("--no-format", noFormat, "leave both partitions unformatted");
    // Being required, a resize without --yes fails in parsing and exits 2 before the SDK is
    // opened.
    resize->add_flag("--yes", yes, "confirm that every file on the drive is erased")->required();
    auto* reset = app.add_subcommand("reset", "erase the password and the secure partition");
    reset->add_option("--mode", mode, "0: password only, 1: also format the secure partition")->default_val(1);
    reset->add_option("--label", label, "label of the new secure partition (FAT: at most 11 capitals)")
        ->default_val("SECURE");
    reset->add_flag("--yes", yes, "confirm that the secure partition is erased")->required();
    // list is left out, so it takes no drive argument.
    for (auto* command : {info, login, logout, setPassword, changePassword, disablePassword, showHint, resize, reset})
        addDrive(command);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help or the error; --help returns 0, while any parse error exits 2.
        return app.exit(e) == 0 ? kExitDone : kExitRefused;
    }

    // Trace is set before any other SDK call.
    UDV_SetTrace(verbose ? UDV_TRACE_STDERR : UDV_TRACE_OFF, nullptr, nullptr);
    if (list->parsed())
        return listDrives(json);
    // The label is checked before a Session opens, so a refused label touches no drive.
    if (reset->parsed()) {
        const std::string problem = FatLabelProblem(label);
        if (!problem.empty()) {
            std::fprintf(stderr, "reset: the label \"%s\" is refused: %s\n", PrintableText(label).c_str(),
                         problem.c_str());
            return kExitRefused;
        }
    }

    // The drives are listed even for commands that name one drive; a listing that fails ends the
    // command here.
    Session session;
    if (session.result() != UDV_OK)
        return listingFailed(session, json);
    const char drive = driveOf(driveText);
    int result = UDV_OK;
    bool refused = false;
    std::string password, fresh;

    if (info->parsed()) {
        // With --json the answer is either the info object or an error object, never both.
        const auto record = infoOf(drive, result);
        if (json)
            PrintJson(result == UDV_OK ? InfoJson(drive, record) : ErrorJson(result));
        else if (result == UDV_OK)
            PrintInfo(drive, record);
        else
            report("info", result);
    } else if (login->parsed()) {
        refused = !askPassword("Password: ", password);
        if (!refused)
            result = report("login", UDV_Login(drive, password.data(), length(password)));
    } else if (logout->parsed()) {
        int infoResult = 0;
        const auto record = infoOf(drive, infoResult);
        std::uint8_t withoutPassword = 0;
        UDV_Support_Logout_NonPW(drive, &withoutPassword);
        // A password is asked unless the device type is 8 or the SDK reports logout without a
        // password; withoutPassword starts at 0, so unless the call sets it, a password is asked.
        const bool needsPassword = !(infoResult == UDV_OK && record.deviceType == 8) && !withoutPassword;
        refused = needsPassword && !askPassword("Password: ", password);
        // When no password was needed it is empty, and a length of 0 is passed.
        if (!refused)
            result = report("logout", UDV_Logout(drive, password.data(), length(password), 0));
    } else if (setPassword->parsed()) {
        refused = !askNewPassword(fresh);
        if (!refused)
            result = report("set password", UDV_SetPassword_Hint(drive, fresh.data(), length(fresh), hint.data(),
                                                                 length(hint), 0, nullptr, 0));
    } else if (changePassword->parsed()) {
        refused = !askPassword("Current password: ", password) || !askNewPassword(fresh);
        if (!refused)
            result = report("change password", UDV_ChangePassword_Hint(drive, password.data(), length(password),
                                                                        fresh.data(), length(fresh), hint.data(),
                                                                        length(hint)));
    } else if (disablePassword->parsed()) {
        refused = !askPassword("Password: ", password);
        if (!refused)
            result = report("disable password", UDV_DisablePassword(drive, password.data(), length(password)));
    } else if (showHint->parsed()) {
        // The buffer is zeroed first; strnlen keeps a full 32-byte hint without a terminator
        // inside the buffer.
        char text[32] = {};
        result = UDV_GetPassword_Hint(drive, text, sizeof text);
        if (result == UDV_OK)
            std::printf("%s\n", PrintableText(std::string(text, strnlen(text, sizeof text))).c_str());
        else
            report("hint", result);
    } else if (resize->parsed()) {
        // The labels are fixed as "PUBLIC" and "SECURE"; the last argument is 1 unless
        // --no-format.
        result = report("resize", UDV_ResizePublicPartition(drive, publicMib * kSectorsPerMib, "PUBLIC", "SECURE",
                                                            noFormat ? 0 : 1));
    } else if (reset->parsed()) {
        result = report("reset", UDV_ResetPassword(drive, label.c_str(), mode));
    }
    // Both buffers are wiped on every path, including refused ones, before returning.
    WipeSecret(password);
    WipeSecret(fresh);
    // A refusal wins over any result; otherwise the SDK's result decides.
    return refused ? kExitRefused : exitCodeOf(result);
}
