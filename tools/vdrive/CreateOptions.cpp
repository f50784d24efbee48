/*
 * Turns the textual `vdrive create` options into an emulator::DeviceConfig, checking each value's
 * range and filling in the partition sizes the user left open. Numbers pass through parseNumber
 * and names through the emulator's parsers. Every rejection is a std::invalid_argument whose
 * message names the option.
 */
#include "tools/vdrive/CreateOptions.h"

#include <stdexcept>

#include "emulator/LunLayout.h"

namespace vdrive {

std::uint32_t parseNumber(const std::string& text, const char* option, std::uint32_t max)
{
    // used stays 0 when stoul throws, which forces the rejection below.
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        // Base 0 accepts decimal, 0x-prefixed hex and, with a leading 0, octal: "0x1F" and "31"
        // both give 31, while "010" gives 8.
        value = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // Rejects empty text, trailing characters ("12ab" stops after 2 of 4 characters) and values
    // above max; a stoul failure also ends here through used = 0.
    if (text.empty() || used != text.size() || value > max)
        throw std::invalid_argument(std::string(option) + ": '" + text + "' is not a number up to " +
                                    std::to_string(max));
    // The cast cannot truncate, because value was already checked against a 32-bit max.
    return static_cast<std::uint32_t>(value);
}

emulator::DeviceConfig makeConfig(const CreateOptions& o)
{
    emulator::DeviceConfig c;
    // type is an int so that out-of-range codes reach this check instead of being narrowed
    // silently.
    if (o.type < 0 || o.type > 255)
        throw std::invalid_argument("--type: a device type code is 0..255");
    c.type = static_cast<std::uint8_t>(o.type);
    c.serial = o.serial;
    c.serialPresent = !o.noSerial;
    c.deviceCode = static_cast<std::uint16_t>(parseNumber(o.deviceCode, "--device-code", 0xFFFF));
    c.controllerCode = static_cast<std::uint16_t>(parseNumber(o.controllerCode, "--controller-code", 0xFFFF));
    c.vendorId = static_cast<std::uint16_t>(parseNumber(o.vendorId, "--vendor-id", 0xFFFF));
    c.productId = static_cast<std::uint16_t>(parseNumber(o.productId, "--product-id", 0xFFFF));
    if (o.hidType != 1 && o.hidType != 2)
        throw std::invalid_argument("--hid-type: 1 or 2");
    c.hidType = static_cast<std::uint8_t>(o.hidType);
    c.hidProductId = static_cast<std::uint16_t>(parseNumber(o.hidProductId, "--hid-product-id", 0xFFFF));
    c.clusterHint = static_cast<std::uint8_t>(parseNumber(o.clusterHint, "--cluster-hint", 0xFF));
    // Type 28 devices carry the device flag unless told otherwise.
    c.deviceFlagByte = o.flagByte.empty() ? (c.type == 28 ? 0x0B : 0)
                                          : static_cast<std::uint8_t>(parseNumber(o.flagByte, "--flag-byte", 0xFF));
    if (!emulator::parseRdFormat(o.rdFormat, c.rdFormat))
        throw std::invalid_argument("--rd-format: one of a5, a5-ad, b5");
    c.rdLayoutCode = static_cast<std::uint8_t>(parseNumber(o.rdLayoutCode, "--rd-layout-code", 0xFF));
    if (!emulator::parseSignature(o.signature, c.signature))
        throw std::invalid_argument("--signature: one of pmap1234, pmap, ffap1234, bnand123, none");
    c.noPasswordState = static_cast<std::uint8_t>(parseNumber(o.noPasswordState, "--no-password-state", 0xFF));
    if (o.hashCost == "min")
        c.hashCost = emulator::PasswordHashCost::minimum();
    else if (o.hashCost == "interactive")
        c.hashCost = emulator::PasswordHashCost::interactive();
    else if (o.hashCost == "moderate")
        c.hashCost = emulator::PasswordHashCost::moderate();
    else
        throw std::invalid_argument("--hash-cost: one of min, interactive, moderate");
    c.writeProtect = o.writeProtect;
    c.rdWriteProtect = o.rdWriteProtect;
    c.logoutWithoutPassword = o.logoutWithoutPassword;
    c.infoSizeMarker = o.infoSizeMarker;

    // 1048576 MiB times 2048 is 2^31, so totalSectors cannot overflow its 32 bits.
    if (o.sizeMib == 0 || o.sizeMib > 1024 * 1024)
        throw std::invalid_argument("--size-mib: 1 to 1048576");
    if (o.unitSectors == 0)
        throw std::invalid_argument("--unit-sectors must not be 0");
    // 2048 sectors of 512 bytes make one MiB.
    constexpr std::uint32_t kSectorsPerMib = 2048;
    c.unitSectors = o.unitSectors;
    c.totalSectors = o.sizeMib * kSectorsPerMib;
    // Without --extra-sectors, the controller keeps one unit.
    c.extraSectors = o.extraSectors.value_or(c.unitSectors);
    const std::uint32_t unit = c.unitSectors;
    // Clamped to 0 when the controller's sectors cover the whole flash.
    const std::uint32_t usable = c.totalSectors > c.extraSectors ? c.totalSectors - c.extraSectors : 0;

    // areaMap reports which areas this configuration has, and each size derived below depends on
    // it.
    const emulator::AreaMap roles = emulator::areaMap(c, 0);
    // When AP, public and secure all exist, AP takes the public size, so the usable space is split
    // in thirds.
    const bool sameApAndPublic = roles.hasAp && roles.hasPublic && roles.hasSecure;
    // Example: 64 MiB with 8192-sector unit and extra gives 122880 usable; with public and secure
    // only, 122880/2 = 61440 rounds down to 57344 (7 units), and with all three areas it is 40960
    // (5 units); at least one unit is kept.
    if (o.publicMib)
        c.publicSectors = *o.publicMib * kSectorsPerMib;
    else if (roles.hasPublic && roles.hasSecure)
        c.publicSectors = std::max(unit, (usable / (sameApAndPublic ? 3 : 2)) / unit * unit);
    // An explicit --ap-mib wins; otherwise AP copies the public size when all three areas exist,
    // is one unit beside one other area, or keeps the config's default.
    if (o.apMib)
        c.apSectors = *o.apMib * kSectorsPerMib;
    else if (sameApAndPublic)
        c.apSectors = c.publicSectors;
    else if (roles.hasAp && (roles.hasPublic || roles.hasSecure))
        c.apSectors = unit;
    return c;
}

}  // namespace vdrive
