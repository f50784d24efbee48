#pragma once
#include <cstdint>
#include <optional>

// Which LUN of a device plays which part; -1 when the device has no such LUN. The indices
// are positions in the token record's drive letters.
struct LunRoles {
    std::uint32_t count = 0;
    std::int32_t ap = -1;
    std::int32_t secure = -1;
    std::int32_t pub = -1;
};

// The roles of a device type code, with or without the device flag; nothing for a type
// code the table does not know.
std::optional<LunRoles> GetLunRoles(std::uint32_t deviceType, bool deviceFlag);

// A type-3 device with controller code 0x2310 keeps its secure area on its only LUN.
void AdjustSecureIndex(LunRoles& roles, std::uint32_t deviceType, std::uint16_t controllerCode);
