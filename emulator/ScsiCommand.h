#pragma once
#include <cstdint>
#include <span>

#include "emulator/Sense.h"

namespace emulator {

enum class DataDirection : std::uint8_t { ToDevice = 0, FromDevice = 1, None = 2 };

inline constexpr std::uint8_t kStatusGood = 0x00;
inline constexpr std::uint8_t kStatusCheckCondition = 0x02;

// One command as it reaches the controller: the block, its data phase and the LUN it came
// through. The data span is read for ToDevice and written for FromDevice.
struct ScsiCommand {
    std::span<const std::uint8_t> cdb;
    DataDirection direction = DataDirection::None;
    std::span<std::uint8_t> data;
    std::uint8_t lun = 0;
    bool viaHid = false;  // came through the HID endpoint (as through LUN 0)
};

// How a command failed on its way, when it did not reach the controller at all.
enum class TransportFault : std::uint8_t { None, IoError, Unplugged };

struct ScsiReply {
    std::uint8_t status = kStatusGood;
    Sense sense;                 // valid with CHECK CONDITION
    std::uint32_t bytes = 0;     // data bytes moved
    TransportFault transport = TransportFault::None;
    const char* fault = nullptr; // name of the injected fault that shaped the reply, if any
};

}  // namespace emulator
