/*
 * Turns an SDK device record or token-list entry into either a JSON object or printed lines, and
 * also builds an error object and prints JSON. Fixed-size text fields of a record go through
 * field(), which stops at the first zero byte or at the end of the array. Text meant for people
 * passes through PrintableText. JSON gets the raw bytes, and PrintJson replaces any that are not
 * UTF-8 while dumping. The Info and Entry pairs read the same record, so a field added to one
 * usually belongs in its twin.
 */
#include "tools/udvctl/DeviceReport.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/udvctl/PrintableText.h"
#include "tools/udvctl/ResultText.h"

namespace {

// Sector counts are divided by this to give MiB, and integer division drops the rest: 3071 sectors
// print as 1 MiB.
constexpr std::uint32_t kSectorsPerMib = 2048;

// A fixed-size text field of the record, up to its first zero byte.
template <std::size_t N>
std::string field(const char (&text)[N])
{
    // strnlen caps the length at N, so a field filled to its end with no zero byte gives N bytes
    // and reads nothing past the array.
    return std::string(text, strnlen(text, N));
}

std::string hex4(unsigned value)
{
    char text[8];
    // Masking to 16 bits keeps the text at four hex digits plus the terminator, inside the 8-byte
    // buffer; 0x1A2B3 prints as "A2B3".
    std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
    return text;
}

nlohmann::json letterOrNull(char letter)
{
    // A zero letter means no drive and becomes JSON null; any other byte becomes a one-character
    // string.
    return letter ? nlohmann::json(std::string(1, letter)) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json InfoJson(char drive, const UDV_DeviceInfo& info)
{
    // Unary + promotes each numeric field before it becomes a JSON number; the two codes become
    // four-digit hex strings, and the flags are true for any nonzero byte.
    return {
        {"drive", std::string(1, drive)},
        {"serial", field(info.serialNumber)},
        {"mode", +info.deviceType},
        {"vendor_id", field(info.vendorId)},
        {"product_id", field(info.productId)},
        {"manufacturer", field(info.manufacturer)},
        {"product", field(info.product)},
        {"firmware", field(info.firmwareVersion)},
        {"device_code", hex4(+info.deviceCode)},
        {"controller_code", hex4(+info.controllerCode)},
        {"public_sectors", +info.publicSectors},
        {"secure_sectors", +info.secureSectors},
        {"ap_sectors", +info.apSectors},
        {"reserved_sectors", +info.reservedSectors},
        {"password_set", info.passwordSet != 0},
        {"logged_in", info.loggedIn != 0},
        {"wrong_passwords", +info.attempts},
        {"max_wrong_passwords", +info.maxAttempts},
    };
}

void PrintInfo(char drive, const UDV_DeviceInfo& info)
{
    std::printf("  drive %c: serial %s, mode %u, %s %s, firmware %s\n", drive,
                PrintableText(field(info.serialNumber)).c_str(), info.deviceType,
                PrintableText(field(info.manufacturer)).c_str(), PrintableText(field(info.product)).c_str(),
                PrintableText(field(info.firmwareVersion)).c_str());
    // Each size is whole MiB: 204800 public sectors print as 100 MiB.
    std::printf("  public %u MiB, secure %u MiB, AP %u MiB\n", info.publicSectors / kSectorsPerMib,
                info.secureSectors / kSectorsPerMib, info.apSectors / kSectorsPerMib);
    std::printf("  password %s, %s, wrong passwords %u of %u\n", info.passwordSet ? "set" : "not set",
                info.loggedIn ? "logged in" : "logged out", info.attempts, info.maxAttempts);
}

nlohmann::json EntryJson(const UDV_TokenListEntry& entry)
{
    nlohmann::json letters = nlohmann::json::array();
    // The loop is bounded both by count and by the array's size, so a count larger than the array
    // never reads past it.
    for (std::uint32_t i = 0; i < entry.count && i < sizeof entry.driveLetters; ++i)
        letters.push_back(letterOrNull(entry.driveLetters[i]));
    return {
        {"letters", letters},
        {"secure", letterOrNull(entry.secureLetter)},
        {"public", letterOrNull(entry.publicLetter)},
        {"ap", letterOrNull(entry.apLetter)},
    };
}

void PrintEntry(const UDV_TokenListEntry& entry)
{
    std::printf("device: letters");
    for (std::uint32_t i = 0; i < entry.count && i < sizeof entry.driveLetters; ++i)
        std::printf(" %c:", entry.driveLetters[i] ? entry.driveLetters[i] : '?');
    if (entry.secureLetter)
        std::printf(", secure %c:", entry.secureLetter);
    if (entry.publicLetter)
        std::printf(", public %c:", entry.publicLetter);
    if (entry.apLetter)
        std::printf(", AP %c:", entry.apLetter);
    std::printf("\n");
}

nlohmann::json ErrorJson(int result)
{
    // The text comes from ResultText, so a code outside its table still gets the "Unknown error"
    // text.
    return {{"error", {{"code", result}, {"text", ResultText(result)}}}};
}

void PrintJson(const nlohmann::json& json)
{
    // Indent 2; error_handler_t::replace writes U+FFFD for invalid UTF-8 instead of throwing from
    // dump.
    std::printf("%s\n", json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}
