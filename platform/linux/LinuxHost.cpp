/*
 * Wires the Linux backend together. Every service borrows the one owned kernel, and the drive,
 * volume and interface services share one storage-unit table.
 */
#include "platform/linux/LinuxHost.h"

#include <cstdlib>

namespace platform::linuxhost {

LinuxHost::LinuxHost(std::unique_ptr<Kernel> kernel, std::unique_ptr<Clock> clock, std::string mutexFolder)
    : _kernel(std::move(kernel)),
      _clock(std::move(clock)),
      _units(*_kernel),
      _drives(*_kernel, _units),
      _volumes(*_kernel, _units),
      _hid(*_kernel),
      _usbHubs(*_kernel),
      _interfaces(*_kernel, _units),
      _rights(*_kernel)
{
    (void)mutexFolder;
}

LinuxHost::~LinuxHost() = default;

std::unique_ptr<Platform> makeLinuxPlatform()
{
    return std::make_unique<LinuxHost>(std::make_unique<SystemKernel>(), std::make_unique<RealClock>(), "");
}

}  // namespace platform::linuxhost
