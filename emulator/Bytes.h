/*
 * Inline helpers that store and load 16- and 32-bit values at a byte pointer in a fixed byte
 * order, whatever the host's own order. The put functions keep only the low 16 or 32 bits of v.
 * For example, putBe16(p, 0x1234) writes 12 34, while putLe16 writes 34 12.
 */
#pragma once
#include <cstdint>

// Multi-byte fields as the controller lays them out: SCSI fields big-endian, the controller's
// own fields mostly little-endian.
namespace emulator::bytes {

inline void putLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void putLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void putBe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
inline void putBe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
}
inline std::uint32_t le16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }
// Built from two little-endian halves: bytes 78 56 34 12 read as 0x12345678.
inline std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
inline std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 8) | std::uint32_t(p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

}  // namespace emulator::bytes
