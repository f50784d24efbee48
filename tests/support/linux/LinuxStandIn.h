#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/Clock.h"
#include "platform/linux/LinuxHost.h"
#include "tests/support/linux/StandInKernel.h"

namespace testsupport {

// The Linux backend over the stand-in kernel on a virtual clock, in the place of the emulated
// host: the stand-in drives of one state directory, the kernel double showing them, and the
// backend making its calls into it. `administrator` false: the process has no raw I/O rights.
class LinuxStandIn {
public:
    using Host = platform::linuxhost::LinuxHost;

    LinuxStandIn(const std::string& stateDirectory, bool administrator)
        : _store(stateDirectory),
          _clock(std::make_unique<platform::VirtualClock>()),
          _standIn(_store, *_clock),
          _host(_standIn.take(), std::move(_clock), mutexFolder(stateDirectory))
    {
        _standIn.kernel().rawIo = administrator;
    }

    Host& host() { return _host; }
    emulator::DeviceStore& store() { return _store; }
    StandInKernel& standIn() { return _standIn; }

private:
    static std::string mutexFolder(const std::string& stateDirectory)
    {
        const std::string folder = stateDirectory + "/mutexes";
        std::filesystem::create_directories(folder);
        return folder;
    }

    emulator::DeviceStore _store;
    std::unique_ptr<platform::VirtualClock> _clock;  // handed to the host, shared with the double
    StandInKernel _standIn;
    Host _host;
};

}  // namespace testsupport
