/*
 * Picks the process's platform backend. An override installed by ScopedPlatform wins; otherwise a
 * backend is built once from UDV_PLATFORM or the build's default.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/Platform.h"
#include "platform/emulated/EmulatedPlatform.h"
#include "platform/linux/LinuxHost.h"
#include "platform/null/NullPlatform.h"

namespace platform {
namespace {

Platform* g_override = nullptr;

Platform& chosen()
{
    // Built on the first call and kept for the life of the process; the function-local static
    // makes the choice once, even when threads race.
    static std::unique_ptr<Platform> backend = [] {
        const char* env = std::getenv("UDV_PLATFORM");
        // An unset variable and an empty one both mean the build default.
        std::string name = (env && *env) ? env : UDV_DEFAULT_PLATFORM;
        auto made = makeBackend(name);
        if (!made) {
            std::fprintf(stderr, "UDV_PLATFORM=%s is not a backend of this build; using the null backend\n",
                         name.c_str());
            made = std::make_unique<NullPlatform>();
        }
        return made;
    }();
    return *backend;
}

}  // namespace

std::unique_ptr<Platform> makeBackend(const std::string& name)
{
    if (name == "emulated")
        return makeEmulatedPlatform();
    if (name == "linux")
        return linuxhost::makeLinuxPlatform();
    if (name == "null")
        return std::make_unique<NullPlatform>();
    return nullptr;
}

Platform& current()
{
    return g_override ? *g_override : chosen();
}

// Keeps the previous override, so nested scopes restore it in reverse order.
ScopedPlatform::ScopedPlatform(Platform& replacement) : _previous(g_override)
{
    g_override = &replacement;
}

ScopedPlatform::~ScopedPlatform()
{
    g_override = _previous;
}

}  // namespace platform
