#include "platform/emulated/EmulatedPlatform.h"

#include <cstdlib>
#include <cstring>

#include "emulator/StateDirectory.h"
#include "platform/emulated/EmulatedHost.h"

namespace platform {
namespace {

bool envIs(const char* name, const char* value)
{
    const char* set = std::getenv(name);
    return set && std::strcmp(set, value) == 0;
}

}  // namespace

std::unique_ptr<Platform> makeEmulatedPlatform()
{
    // UDV_EMULATOR_CLOCK=virtual for a clock that only moves with pauses; real by default.
    std::unique_ptr<Clock> clock;
    if (envIs("UDV_EMULATOR_CLOCK", "virtual"))
        clock = std::make_unique<VirtualClock>();
    else
        clock = std::make_unique<RealClock>();
    // UDV_EMULATOR_ADMIN=0 makes the process a non-administrator; it is one by default.
    const bool administrator = !envIs("UDV_EMULATOR_ADMIN", "0");
    // UDV_EMULATOR_OS_VERSION sets the system version ("6.1-workstation", "6.1-server", "5.1");
    // Windows 10.0 workstation by default. A text that is no version makes it unreadable.
    std::optional<OsVersion> version = emulated::kDefaultOsVersion;
    if (const char* text = std::getenv("UDV_EMULATOR_OS_VERSION"); text && *text)
        version = emulated::parseOsVersion(text);
    return std::make_unique<emulated::EmulatedHost>(emulator::defaultStateDirectory(), std::move(clock),
                                                    administrator, version);
}

}  // namespace platform
