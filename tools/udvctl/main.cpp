// udvctl: the SDK from the command line. Lists the secure drives and logs in and out of
// them, manages the password and its hint, resizes the partitions and resets a drive.
// Passwords are read from the terminal without echo (or from standard input), never taken
// from the command line.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sdk/udv.h"
#include "tools/udvctl/ResultText.h"
#include "tools/udvctl/SecretInput.h"

namespace {

constexpr std::uint32_t kSectorsPerMib = 2048;

int report(const char* what, int result)
{
    if (result == UDV_OK)
        std::printf("%s: done\n", what);
    else
        std::fprintf(stderr, "%s: %s (%d)\n", what, ResultText(result).c_str(), result);
    return result;
}

// The SDK opened and the drives listed for the length of one command.
class Session {
public:
    Session()
    {
        std::uint32_t version = 0;
        _result = UDV_InitAPI(&version);
        if (_result != UDV_OK)
            return;
        _entries.resize(16);
        for (auto& e : _entries)
            e.size = sizeof(UDV_TokenListEntry);
        std::uint32_t count = static_cast<std::uint32_t>(_entries.size());
        _result = UDV_ListTokens(_entries.data(), &count, nullptr, nullptr, 0);
        _entries.resize(_result == UDV_OK ? count : 0);
    }
    ~Session() { UDV_CloseAPI(); }
    int result() const { return _result; }
    const std::vector<UDV_TokenListEntry>& entries() const { return _entries; }

private:
    int _result = UDV_OK;
    std::vector<UDV_TokenListEntry> _entries;
};

char driveOf(const std::string& text)
{
    return text.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
}

UDV_DeviceInfo infoOf(char drive, int& result)
{
    UDV_DeviceInfo info{};
    info.size = sizeof info;
    result = UDV_GetDeviceInfo(drive, &info);
    return info;
}

void printInfo(char drive, const UDV_DeviceInfo& info)
{
    std::printf("  drive %c: serial %.129s, mode %u, %.24s %.24s, firmware %.8s\n", drive, info.serialNumber,
                info.deviceType, info.manufacturer, info.product, info.firmwareVersion);
    std::printf("  public %u MiB, secure %u MiB, AP %u MiB\n", info.publicSectors / kSectorsPerMib,
                info.secureSectors / kSectorsPerMib, info.apSectors / kSectorsPerMib);
    std::printf("  password %s, %s, wrong passwords %u of %u\n", info.passwordSet ? "set" : "not set",
                info.loggedIn ? "logged in" : "logged out", info.attempts, info.maxAttempts);
}

int listDrives()
{
    Session session;
    if (session.result() != UDV_OK)
        return report("list", session.result());
    for (const auto& e : session.entries()) {
        std::printf("device: letters");
        for (std::uint32_t i = 0; i < e.count && i < 8; ++i)
            std::printf(" %c:", e.driveLetters[i] ? e.driveLetters[i] : '?');
        if (e.secureLetter)
            std::printf(", secure %c:", e.secureLetter);
        if (e.publicLetter)
            std::printf(", public %c:", e.publicLetter);
        if (e.apLetter)
            std::printf(", AP %c:", e.apLetter);
        std::printf("\n");
        const char drive = e.secureLetter ? e.secureLetter : e.publicLetter ? e.publicLetter : e.apLetter;
        int result = 0;
        const auto info = infoOf(drive, result);
        if (result == UDV_OK)
            printInfo(drive, info);
        else
            std::printf("  %s (%d)\n", ResultText(result).c_str(), result);
    }
    return UDV_OK;
}

// Asks for a password; an empty answer or a closed input gives nothing.
bool askPassword(const char* prompt, std::string& password)
{
    if (!ReadSecret(prompt, password) || password.empty()) {
        std::fprintf(stderr, "no password given\n");
        return false;
    }
    return true;
}

bool askNewPassword(std::string& password)
{
    std::string again;
    if (!askPassword("New password: ", password) || !askPassword("Repeat the new password: ", again))
        return false;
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
    app.require_subcommand(1);
    std::string driveText, hint, label = "SECURE";
    std::uint32_t publicMib = 0, mode = 1;
    bool noFormat = false, yes = false;

    app.add_subcommand("list", "list the secure drives");
    auto addDrive = [&](CLI::App* command) { command->add_option("drive", driveText, "a drive letter of the device")->required(); };
    auto* info = app.add_subcommand("info", "describe a device");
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
    resize->add_flag("--yes", yes, "confirm that every file on the drive is erased")->required();
    auto* reset = app.add_subcommand("reset", "erase the password and the secure partition");
    reset->add_option("--mode", mode, "0: password only, 1: also format the secure partition")->default_val(1);
    reset->add_option("--label", label, "label of the new secure partition")->default_val("SECURE");
    reset->add_flag("--yes", yes, "confirm that the secure partition is erased")->required();
    for (auto* command : {info, login, logout, setPassword, changePassword, disablePassword, showHint, resize, reset})
        addDrive(command);
    CLI11_PARSE(app, argc, argv);

    if (app.got_subcommand("list"))
        return listDrives() == UDV_OK ? 0 : 1;

    Session session;
    if (session.result() != UDV_OK)
        return report("list", session.result()) == UDV_OK ? 0 : 1;
    const char drive = driveOf(driveText);
    int result = UDV_OK;
    std::string password, fresh;

    if (info->parsed()) {
        const auto record = infoOf(drive, result);
        if (result == UDV_OK)
            printInfo(drive, record);
        else
            report("info", result);
    } else if (login->parsed()) {
        result = askPassword("Password: ", password) ? report("login", UDV_Login(drive, password.data(), length(password)))
                                                     : UDV_ERR_PARAMETER;
    } else if (logout->parsed()) {
        int infoResult = 0;
        const auto record = infoOf(drive, infoResult);
        std::uint8_t withoutPassword = 0;
        UDV_Support_Logout_NonPW(drive, &withoutPassword);
        const bool needsPassword = !(infoResult == UDV_OK && record.deviceType == 8) && !withoutPassword;
        if (needsPassword && !askPassword("Password: ", password))
            result = UDV_ERR_PARAMETER;
        else
            result = report("logout", UDV_Logout(drive, password.data(), length(password), 0));
    } else if (setPassword->parsed()) {
        result = askNewPassword(fresh) ? report("set password", UDV_SetPassword_Hint(drive, fresh.data(), length(fresh),
                                                                                      hint.data(), length(hint), 0, nullptr, 0))
                                       : UDV_ERR_PARAMETER;
    } else if (changePassword->parsed()) {
        result = askPassword("Current password: ", password) && askNewPassword(fresh)
                     ? report("change password", UDV_ChangePassword_Hint(drive, password.data(), length(password),
                                                                          fresh.data(), length(fresh), hint.data(),
                                                                          length(hint)))
                     : UDV_ERR_PARAMETER;
    } else if (disablePassword->parsed()) {
        result = askPassword("Password: ", password)
                     ? report("disable password", UDV_DisablePassword(drive, password.data(), length(password)))
                     : UDV_ERR_PARAMETER;
    } else if (showHint->parsed()) {
        char text[33] = {};
        result = UDV_GetPassword_Hint(drive, text, 32);
        if (result == UDV_OK)
            std::printf("%s\n", text);
        else
            report("hint", result);
    } else if (resize->parsed()) {
        result = report("resize", UDV_ResizePublicPartition(drive, publicMib * kSectorsPerMib, "PUBLIC", "SECURE",
                                                            noFormat ? 0 : 1));
    } else if (reset->parsed()) {
        result = report("reset", UDV_ResetPassword(drive, label.c_str(), mode));
    }
    WipeSecret(password);
    WipeSecret(fresh);
    return result == UDV_OK ? 0 : 1;
}
