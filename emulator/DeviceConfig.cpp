/*
 * Validates a device configuration and converts it to and from JSON. The RD format and inquiry
 * signature enums are named through small tables used in both directions, so a name written by
 * to_json parses back. validate checks in a fixed order and returns the first problem as text, or
 * an empty string when there is none. It relies on LunLayout's lunSlots and areaMap and on
 * rdLayoutProblem. from_json checks only field types, the firmware length and the enum names, and
 * does not call validate.
 */
#include "emulator/DeviceConfig.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "emulator/JsonFields.h"
#include "emulator/LunLayout.h"
#include "emulator/Pages.h"

namespace emulator {
namespace {

// Pairs an enum value with the text that stands for it in JSON.
template <typename E>
struct Named {
    E value;
    const char* name;
};
// These names are what the rd_format and inquiry_signature fields hold, so renaming one makes
// existing files fail to parse.
constexpr Named<RdFormat> kRdFormats[] = {{RdFormat::A5, "a5"}, {RdFormat::A5Layout, "a5-ad"}, {RdFormat::B5, "b5"}};
constexpr Named<InquirySignature> kSignatures[] = {
    {InquirySignature::Pmap1234, "pmap1234"}, {InquirySignature::Pmap, "pmap"},
    {InquirySignature::Ffap1234, "ffap1234"}, {InquirySignature::BNand123, "bnand123"},
    {InquirySignature::None, "none"},
};

// Returns the first matching name. A value missing from the table gives "?", which parse then
// rejects.
template <typename E, std::size_t N>
const char* nameOf(const Named<E> (&table)[N], E value)
{
    for (const auto& entry : table)
        if (entry.value == value)
            return entry.name;
    return "?";
}

// The match is exact and case-sensitive, so "A5" fails. out is left untouched on failure.
template <typename E, std::size_t N>
bool parse(const Named<E> (&table)[N], const std::string& text, E& out)
{
    for (const auto& entry : table) {
        if (text == entry.name) {
            out = entry.value;
            return true;
        }
    }
    return false;
}

// The length is counted in bytes. Only 0x20 to 0x7E pass, so tabs, newlines and UTF-8 bytes are
// rejected. Empty text passes.
bool isPrintableText(const std::string& text, std::size_t maxLength)
{
    if (text.size() > maxLength)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

}  // namespace

// The lowest cost libsodium allows. validate rejects anything lower.
PasswordHashCost PasswordHashCost::minimum()
{
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHashCost PasswordHashCost::interactive()
{
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::moderate()
{
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

bool isValidSerial(const std::string& serial)
{
    // 1 to 50 characters, with no leading dot. DeviceCache never lists folders starting with '.',
    // so a serial like ".x" or ".." would name a device it cannot see.
    if (serial.empty() || serial.size() > 50 || serial[0] == '.')
        return false;
    for (char c : serial) {
        // Only letters, digits, '-', '_' and '.' are allowed, so a serial has no '/' and stays a
        // single folder name.
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string validate(const DeviceConfig& c)
{
    // Checks run in order, and only the first failure is reported.
    if (!isValidSerial(c.serial))
        return "the serial must be 1 to 50 letters, digits, '-', '_' or '.'";
    if (!isPrintableText(c.manufacturer, 24) || !isPrintableText(c.product, 24))
        return "manufacturer and product texts must be printable ASCII of at most 24 characters";
    if (c.unitSectors == 0)
        return "the unit size must not be 0";
    // For example, with 2048-sector units, 4096000 sectors (2000 units) pass and 4096001 fail.
    if (c.totalSectors == 0 || c.totalSectors % c.unitSectors != 0)
        return "the capacity must be a whole number of units (" + std::to_string(c.unitSectors) + " sectors)";
    if (c.extraSectors >= c.totalSectors)
        return "the extra sectors must leave room for the LUNs";
    if (c.noPasswordState != kStateNoPassword && c.noPasswordState != kStateNoPasswordAlt)
        return "the state without a password must be 0xA0 or 0xA3";
    // The layout code is checked only for the a5-ad format.
    if (c.rdFormat == RdFormat::A5Layout && c.rdLayoutCode != 0xAD && c.rdLayoutCode != 0xDD)
        return "the RD layout code must be 0xAD or 0xDD";
    if (std::string why = rdLayoutProblem(c); !why.empty())
        return why;
    if (c.hidType != 1 && c.hidType != 2)
        return "the HID identification type must be 1 or 2";
    // In HID mode, a type-1 drive must show a different product id. With no explicit id, 0xE123
    // derives 0xE123 and is rejected.
    if (c.hidType == 1 && hidModeProductId(c) == c.productId)
        return "a type-1 drive needs a HID-mode product id other than its storage one";
    if (c.hashCost.opsLimit < crypto_pwhash_OPSLIMIT_MIN || c.hashCost.memLimit < crypto_pwhash_MEMLIMIT_MIN)
        return "the password hash cost is below libsodium's minimum";

    const auto slots = lunSlots(c);
    // This cannot underflow, because extra sectors were checked to be below the total above.
    const std::uint64_t usable = c.totalSectors - c.extraSectors;
    const AreaMap areas = areaMap(c, c.publicSectors);
    if (areas.hasAp) {
        // An AP area is required only when public or secure LUNs share the device.
        if (c.apSectors == 0 && (areas.hasPublic || areas.hasSecure))
            return "this device type needs an AP area";
        if (c.apSectors >= usable && (areas.hasPublic || areas.hasSecure))
            return "the AP area leaves no room for the other LUNs";
        // A CD-ROM sector is 2048 bytes, or four 512-byte sectors. So an AP of 1000 sectors
        // passes, and one of 1002 sectors fails.
        for (const auto& slot : slots)
            if (slot.cdrom && areas.apSectors % 4 != 0)
                return "a CD-ROM AP area must be a whole number of 2048-byte blocks";
    }
    if (areas.hasPublic && areas.hasSecure) {
        // The sum is taken in 64 bits so that it cannot wrap. Public plus AP must stay below the
        // usable sectors to leave a secure area.
        if (c.publicSectors == 0 || std::uint64_t(c.publicSectors) + c.apSectors >= usable)
            return "the public area must leave room for a secure area";
    }
    // The device reports one size for both AP and public, so with all three LUNs present the two
    // must be equal.
    if (areas.hasAp && areas.hasPublic && areas.hasSecure && c.apSectors != c.publicSectors)
        return "a device with AP, secure and public LUNs reports one size for AP and public: they must be equal";
    return {};
}

std::uint16_t hidModeProductId(const DeviceConfig& c)
{
    if (c.hidType != 1)
        return c.productId;
    // The derived id keeps the low 12 bits and sets the top nibble to E: 0x1234 gives 0xE234.
    return c.hidProductId != 0 ? c.hidProductId : static_cast<std::uint16_t>((c.productId & 0x0FFF) | 0xE000);
}

const char* rdFormatName(RdFormat format) { return nameOf(kRdFormats, format); }
bool parseRdFormat(const std::string& text, RdFormat& out) { return parse(kRdFormats, text, out); }
const char* signatureName(InquirySignature signature) { return nameOf(kSignatures, signature); }
bool parseSignature(const std::string& text, InquirySignature& out) { return parse(kSignatures, text, out); }

void to_json(nlohmann::json& j, const DeviceConfig& c)
{
    j = nlohmann::json{
        {"serial", c.serial},
        {"serial_present", c.serialPresent},
        {"type", c.type},
        {"device_code", c.deviceCode},
        {"controller_code", c.controllerCode},
        {"vendor_id", c.vendorId},
        {"product_id", c.productId},
        {"manufacturer", c.manufacturer},
        {"product", c.product},
        {"firmware", c.firmware},
        {"total_sectors", c.totalSectors},
        {"unit_sectors", c.unitSectors},
        {"extra_sectors", c.extraSectors},
        {"public_sectors", c.publicSectors},
        {"ap_sectors", c.apSectors},
        {"rd_format", rdFormatName(c.rdFormat)},
        {"rd_layout_code", c.rdLayoutCode},
        {"rd_sw_mark", c.rdSwMark},
        {"info_size_marker", c.infoSizeMarker},
        {"write_protect", c.writeProtect},
        {"rd_write_protect", c.rdWriteProtect},
        {"logout_without_password", c.logoutWithoutPassword},
        {"device_flag_byte", c.deviceFlagByte},
        {"cluster_hint", c.clusterHint},
        {"inquiry_signature", signatureName(c.signature)},
        {"no_password_state", c.noPasswordState},
        {"hid_type", c.hidType},
        {"hid_product_id", c.hidProductId},
        {"hash_ops_limit", c.hashCost.opsLimit},
        {"hash_mem_limit", c.hashCost.memLimit},
    };
}

void from_json(const nlohmann::json& j, DeviceConfig& c)
{
    c.serial = text(j, "serial");
    c.serialPresent = flag(j, "serial_present");
    c.type = unsignedField<std::uint8_t>(j, "type");
    c.deviceCode = unsignedField<std::uint16_t>(j, "device_code");
    c.controllerCode = unsignedField<std::uint16_t>(j, "controller_code");
    c.vendorId = unsignedField<std::uint16_t>(j, "vendor_id");
    c.productId = unsignedField<std::uint16_t>(j, "product_id");
    c.manufacturer = text(j, "manufacturer");
    c.product = text(j, "product");
    const auto firmware = j.find("firmware");
    // The list must have exactly as many numbers as the firmware array holds. Each one is
    // range-checked as a byte.
    if (firmware == j.end() || !firmware->is_array() || firmware->size() != c.firmware.size())
        throw FieldError("\"firmware\" is not a list of three numbers");
    for (std::size_t i = 0; i < c.firmware.size(); ++i)
        c.firmware[i] = unsignedValue<std::uint8_t>((*firmware)[i], "firmware");
    c.totalSectors = unsignedField<std::uint32_t>(j, "total_sectors");
    c.unitSectors = unsignedField<std::uint32_t>(j, "unit_sectors");
    c.extraSectors = unsignedField<std::uint32_t>(j, "extra_sectors");
    c.publicSectors = unsignedField<std::uint32_t>(j, "public_sectors");
    c.apSectors = unsignedField<std::uint32_t>(j, "ap_sectors");
    if (!parseRdFormat(text(j, "rd_format"), c.rdFormat))
        throw FieldError("\"rd_format\" is none of a5, a5-ad, b5");
    c.rdLayoutCode = unsignedField<std::uint8_t>(j, "rd_layout_code");
    c.rdSwMark = flag(j, "rd_sw_mark");
    c.infoSizeMarker = flag(j, "info_size_marker");
    c.writeProtect = flag(j, "write_protect");
    c.rdWriteProtect = flag(j, "rd_write_protect");
    c.logoutWithoutPassword = flag(j, "logout_without_password");
    c.deviceFlagByte = unsignedField<std::uint8_t>(j, "device_flag_byte");
    c.clusterHint = unsignedField<std::uint8_t>(j, "cluster_hint");
    if (!parseSignature(text(j, "inquiry_signature"), c.signature))
        throw FieldError("\"inquiry_signature\" is none of pmap1234, pmap, ffap1234, bnand123, none");
    c.noPasswordState = unsignedField<std::uint8_t>(j, "no_password_state");
    // Older files without these keys read as type 1, with the HID product id derived (0).
    c.hidType = unsignedField<std::uint8_t>(j, "hid_type", 1);
    c.hidProductId = unsignedField<std::uint16_t>(j, "hid_product_id", 0);
    c.hashCost.opsLimit = unsignedField<std::uint64_t>(j, "hash_ops_limit");
    // The hash limits are read as they are; the libsodium minimum is checked in validate, not
    // here.
    c.hashCost.memLimit = unsignedField<std::size_t>(j, "hash_mem_limit");
}

}  // namespace emulator
