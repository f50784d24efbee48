#pragma once
// The host the stand-in fixtures install. The emulated host by default; a test binary built
// with UDV_STANDIN_OVER_LINUX runs the same tests over the Linux backend and the stand-in
// kernel instead.
#include <memory>
#include <string>

#ifdef UDV_STANDIN_OVER_LINUX
#include "tests/support/linux/LinuxStandIn.h"
#else
#include "platform/emulated/EmulatedHost.h"
#endif

namespace testsupport {

#ifdef UDV_STANDIN_OVER_LINUX
inline constexpr bool kStandInOverLinux = true;
using StandInBackend = LinuxStandIn;
#else
inline constexpr bool kStandInOverLinux = false;

// The emulated host on a virtual clock.
class EmulatedStandIn {
public:
    using Host = platform::emulated::EmulatedHost;
    EmulatedStandIn(const std::string& stateDirectory, bool administrator)
        : _host(stateDirectory, std::make_unique<platform::VirtualClock>(), administrator)
    {
    }
    Host& host() { return _host; }
    emulator::DeviceStore& store() { return _host.store(); }

private:
    Host _host;
};
using StandInBackend = EmulatedStandIn;
#endif

}  // namespace testsupport
