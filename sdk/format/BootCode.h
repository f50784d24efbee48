#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace fat {

// Boot code for sectors that must never boot: it hands control back to the firmware
// (INT 18h) and halts if that returns.
inline constexpr std::uint8_t kNoBootCode[] = {0xCD, 0x18, 0xF4, 0xEB, 0xFD};

inline void PutBootCode(std::span<std::uint8_t> sector, std::size_t at)
{
    for (std::size_t i = 0; i < sizeof kNoBootCode; ++i)
        sector[at + i] = kNoBootCode[i];
}

}  // namespace fat
