/*
 * Maps a device type code to its LUN count and its AP, secure and public LUN positions by scanning
 * one of two constant tables, chosen by the device flag. The first row that lists the type wins.
 * AdjustSecureIndex patches one controller-specific case after the lookup.
 */
#include "sdk/device/LunRoles.h"

#include <initializer_list>

namespace {

// One table row: every type code in `types` shares the same roles.
struct Row {
    std::initializer_list<std::uint32_t> types;
    LunRoles roles;
};

// count, AP, secure, public
const Row kWithoutFlag[] = {
    {{3, 15, 255}, {1, -1, -1, 0}},
    {{7, 12}, {2, -1, 0, 1}},
    {{8, 26}, {1, -1, 0, 0}},
    {{21, 24}, {2, 0, 1, -1}},
    {{30}, {1, 0, -1, -1}},
    {{31}, {3, 0, 1, 2}},
};

const Row kWithFlag[] = {
    {{3, 255}, {1, -1, -1, 0}},
    {{7}, {2, -1, 0, 1}},
    {{8}, {1, -1, 0, 0}},
    {{21}, {2, 1, 0, -1}},
    {{22, 25, 28}, {2, 0, 1, -1}},
    {{27, 31}, {3, 0, 1, 2}},
    {{30}, {1, 0, -1, -1}},
    {{33}, {2, -1, 1, 0}},
};

template <std::size_t N>
std::optional<LunRoles> lookUp(const Row (&rows)[N], std::uint32_t deviceType)
{
    for (const auto& row : rows)
        for (std::uint32_t type : row.types)
            if (type == deviceType)
                return row.roles;
    return std::nullopt;
}

}  // namespace

std::optional<LunRoles> GetLunRoles(std::uint32_t deviceType, bool deviceFlag)
{
    return deviceFlag ? lookUp(kWithFlag, deviceType) : lookUp(kWithoutFlag, deviceType);
}

void AdjustSecureIndex(LunRoles& roles, std::uint32_t deviceType, std::uint16_t controllerCode)
{
    // Only this pair changes anything. Type 3 has public index 0 in both tables, so secure becomes
    // 0.
    if (deviceType == 3 && controllerCode == 0x2310)
        roles.secure = roles.pub;
}
