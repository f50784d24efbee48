#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace emulator {

// How the RD page describes the flash: format A5 with the zone product, format A5 with the
// layout code and its table of zones, or format B5.
enum class RdFormat { A5, A5Layout, B5 };

// Which identification the INQUIRY data carries (vendor-specific bytes 32..43).
enum class InquirySignature { Pmap1234, Pmap, Ffap1234, BNand123, None };

// Cost of the password hash (libsodium crypto_pwhash, Argon2id).
struct PasswordHashCost {
    std::uint64_t opsLimit = 0;
    std::size_t memLimit = 0;
    static PasswordHashCost minimum();      // for tests only
    static PasswordHashCost interactive();  // the default
    static PasswordHashCost moderate();
};

// What a stand-in drive is: fixed when it is made, never changed by commands.
struct DeviceConfig {
    std::string serial;          // the serial number text; also names the device's folder
    bool serialPresent = true;   // false: the identity page carries no serial number
    std::uint8_t type = 7;       // device type code (INFO byte 172)
    std::uint16_t deviceCode = 0xFF01;
    std::uint16_t controllerCode = 0x2246;
    std::uint16_t vendorId = 0x3C7A;
    std::uint16_t productId = 0x5EC1;
    std::string manufacturer = "Corvane";
    std::string product = "Corvane Lock";
    std::array<std::uint8_t, 3> firmware{1, 4, 2};

    std::uint32_t totalSectors = 0;   // whole flash in 512-byte sectors, the controller's own included
    std::uint32_t unitSectors = 8192; // allocation unit
    std::uint32_t extraSectors = 8192;  // sectors the controller keeps for itself
    std::uint32_t publicSectors = 0;  // public area when made (the boundary moves later)
    std::uint32_t apSectors = 0;      // AP area (application LUN)

    RdFormat rdFormat = RdFormat::A5;
    std::uint8_t rdLayoutCode = 0xAD;  // with RdFormat::A5Layout: 0xAD or 0xDD
    bool rdSwMark = true;              // the 'S' 'W' 2 mark of an A5 page
    bool infoSizeMarker = false;       // INFO byte 311 = 0xBC with the sector count at 312

    bool writeProtect = false;         // write-protect bit of MODE SENSE; writes refused
    bool rdWriteProtect = false;       // RD page byte 11 bit 3 (reported only)
    bool logoutWithoutPassword = false;  // RD page byte 302 = 'f'
    std::uint8_t deviceFlagByte = 0;   // identity byte 397 (0x0B marks the device flag)
    std::uint8_t clusterHint = 0;      // identity byte 396
    InquirySignature signature = InquirySignature::Pmap1234;
    std::uint8_t noPasswordState = 0xA0;  // state byte without a password: 0xA0 or 0xA3

    // USB identification (string descriptor 4): type 1 ("U3", switching to another product
    // id) or type 2 ("32", keeping its ids and setting a bit once in HID mode).
    std::uint8_t hidType = 1;
    std::uint16_t hidProductId = 0;   // type 1 in HID mode; 0: (productId & 0x0FFF) | 0xE000

    PasswordHashCost hashCost = PasswordHashCost::interactive();
};

// Empty when the configuration describes a device that can exist; else what is wrong.
std::string validate(const DeviceConfig& config);

// The product id the drive shows in HID mode: its own for type 2, the HID-mode one for type 1.
std::uint16_t hidModeProductId(const DeviceConfig& config);

// Whether a text can serve as a serial number and folder name: 1 to 50 characters of
// letters, digits, '-', '_' and '.', not starting with '.'.
bool isValidSerial(const std::string& serial);

const char* rdFormatName(RdFormat format);
bool parseRdFormat(const std::string& text, RdFormat& out);
const char* signatureName(InquirySignature signature);
bool parseSignature(const std::string& text, InquirySignature& out);

void to_json(nlohmann::json& j, const DeviceConfig& config);
void from_json(const nlohmann::json& j, DeviceConfig& config);

}  // namespace emulator
