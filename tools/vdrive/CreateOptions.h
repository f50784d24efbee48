#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "emulator/DeviceConfig.h"

namespace vdrive {

// The options of `vdrive create`, as given on the command line.
struct CreateOptions {
    int type = 7;
    std::uint32_t sizeMib = 0;
    std::optional<std::uint32_t> publicMib;
    std::optional<std::uint32_t> apMib;
    std::string serial;
    std::uint32_t unitSectors = 8192;
    std::optional<std::uint32_t> extraSectors;
    std::string deviceCode = "0xFF01";
    std::string controllerCode = "0x2246";
    std::string vendorId = "0x3C7A";
    std::string productId = "0x5EC1";
    int hidType = 1;
    std::string hidProductId = "0";
    std::string flagByte;
    std::string clusterHint = "0";
    std::string rdFormat = "a5";
    std::string rdLayoutCode = "0xAD";
    std::string signature = "pmap1234";
    std::string noPasswordState = "0xA0";
    std::string hashCost = "interactive";
    bool writeProtect = false;
    bool rdWriteProtect = false;
    bool logoutWithoutPassword = false;
    bool infoSizeMarker = false;
    bool noSerial = false;
};

// The device configuration the options describe, with the sizes they leave open filled in:
// the unit's worth of controller sectors, an AP area of one unit (for type 31, the public
// size), and a public area of half (type 31: a third) of what is left, in whole units.
// Throws std::invalid_argument with a message for the user.
emulator::DeviceConfig makeConfig(const CreateOptions& options);

// A number given in decimal or with 0x. Throws std::invalid_argument naming the option.
std::uint32_t parseNumber(const std::string& text, const char* option, std::uint32_t max);

}  // namespace vdrive
