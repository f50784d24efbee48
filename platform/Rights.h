#pragma once
#include <cstdint>
#include <optional>

namespace platform {

struct OsVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::uint8_t productType = 1;  // 1 workstation, 2 domain controller, 3 server
};

// What the process may do.
class Rights {
public:
    virtual ~Rights() = default;
    // The system's version. false when it cannot be read.
    virtual bool osVersion(OsVersion& out) = 0;
    // Whether the process counts as a member of the administrators group; nullopt when the
    // test cannot be made (the caller then assumes it is).
    virtual std::optional<bool> administratorsMember() = 0;
};

}  // namespace platform
