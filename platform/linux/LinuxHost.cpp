#include "platform/linux/LinuxHost.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::linuxhost {

LinuxHost::LinuxHost(std::unique_ptr<Kernel> kernel, std::unique_ptr<Clock> clock, std::string mutexFolder,
                     RemovalEvents::SourceFactory removals)
    : _kernel(std::move(kernel)),
      _clock(std::move(clock)),
      _units(*_kernel),
      _drives(*_kernel, _units),
      _volumes(*_kernel, _units),
      _hid(*_kernel),
      _usbHubs(*_kernel),
      _interfaces(*_kernel, _units),
      _rights(*_kernel),
      _mutexes(std::move(mutexFolder)),
      _desktop(*_kernel, _drives, [this](char letter) { return partitionOf(letter); }, std::move(removals))
{
}

LinuxHost::~LinuxHost() = default;

std::string LinuxHost::partitionOf(char letter)
{
    // A LUN with a partition table holds its file system in its first partition.
    const auto table = _units.current();
    const StorageUnit* unit = table->byLetter(letter);
    if (!unit)
        return {};
    return unit->partitions.empty() ? unit->node() : "/dev/" + unit->partitions.front();
}

std::string mutexFolder()
{
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        folder = std::string(runtime) + "/corvane-lock";
    else
        folder = "/run/lock/corvane-lock-" + std::to_string(::geteuid());
    // A folder of the user's own: nobody else can put a file (or a link) in it.
    (void)::mkdir(folder.c_str(), 0700);
    return folder;
}

std::unique_ptr<Platform> makeLinuxPlatform()
{
    return std::make_unique<LinuxHost>(std::make_unique<SystemKernel>(), std::make_unique<RealClock>(),
                                       mutexFolder());
}

}  // namespace platform::linuxhost
