#pragma once
#include <optional>
#include <string>

#include "platform/Rights.h"

namespace platform::emulated {

// The system version the emulated host reports by default: Windows 10.0, a workstation.
inline constexpr OsVersion kDefaultOsVersion{10, 0, 19045, 1};

// A version text: "10.0", "6.1-workstation", "6.1-server", "5.1", ... (major.minor, then
// optionally "-workstation", "-domain-controller" or "-server"; a workstation without one).
// Nothing for a text that is not one.
std::optional<OsVersion> parseOsVersion(const std::string& text);

// The system's version (unreadable when not given) and whether the process counts as an
// administrator.
class HostRights final : public Rights {
public:
    HostRights(bool administrator, std::optional<OsVersion> version) : _administrator(administrator), _version(version)
    {
    }
    bool osVersion(OsVersion& out) override
    {
        if (!_version)
            return false;
        out = *_version;
        return true;
    }
    std::optional<bool> administratorsMember() override { return _administrator; }

private:
    bool _administrator;
    std::optional<OsVersion> _version;
};

}  // namespace platform::emulated
