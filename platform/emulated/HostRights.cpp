/*
 * Turns a version text such as "6.1-server" into major 6, minor 1, build 0 and a product type.
 */
#include "platform/emulated/HostRights.h"

#include <cstdio>

namespace platform::emulated {

std::optional<OsVersion> parseOsVersion(const std::string& text)
{
    unsigned major = 0, minor = 0;
    int used = 0;
    // sscanf's %u also accepts leading blanks and signs, so the first character must be a digit;
    // "10.0" sets used to 4 and leaves no suffix, a workstation (product type 1).
    if (std::sscanf(text.c_str(), "%u.%u%n", &major, &minor, &used) != 2 || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    const std::string kind = text.substr(static_cast<std::size_t>(used));
    OsVersion v{major, minor, 0, 1};
    if (kind == "-domain-controller")
        v.productType = 2;
    else if (kind == "-server")
        v.productType = 3;
    else if (!kind.empty() && kind != "-workstation")
        return std::nullopt;
    return v;
}

}  // namespace platform::emulated
