#pragma once
#include <array>
#include <cstdint>

// Fixed-format sense data (18 bytes): what went wrong with the last command.
namespace emulator {

inline constexpr std::size_t kSenseBytes = 18;

struct Sense {
    std::uint8_t key = 0;
    std::uint8_t asc = 0;
    std::uint8_t ascq = 0;
    bool operator==(const Sense&) const = default;
};

namespace sense {
inline constexpr Sense kNone{0x00, 0x00, 0x00};
inline constexpr Sense kMediumNotPresent{0x02, 0x3A, 0x00};   // a locked area shows no medium
inline constexpr Sense kBecomingReady{0x02, 0x04, 0x01};
inline constexpr Sense kInvalidOpcode{0x05, 0x20, 0x00};
inline constexpr Sense kLbaOutOfRange{0x05, 0x21, 0x00};
inline constexpr Sense kInvalidField{0x05, 0x24, 0x00};
inline constexpr Sense kWriteProtected{0x07, 0x27, 0x00};
inline constexpr Sense kInternalFailure{0x04, 0x44, 0x00};
}  // namespace sense

// The 18 fixed-format bytes: response code 0x70, key at 2, additional length 10 at 7,
// ASC at 12, ASCQ at 13.
inline std::array<std::uint8_t, kSenseBytes> senseBytes(const Sense& s)
{
    std::array<std::uint8_t, kSenseBytes> b{};
    b[0] = 0x70;
    b[2] = s.key;
    b[7] = 10;
    b[12] = s.asc;
    b[13] = s.ascq;
    return b;
}

}  // namespace emulator
