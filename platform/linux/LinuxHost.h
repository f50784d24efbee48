#pragma once
#include <memory>
#include <string>

#include "platform/host/LockFileMutexes.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/null/NullPlatform.h"

namespace platform::linuxhost {

// Real drives through Linux's own interfaces: drive letters for the LUNs of USB mass-storage
// devices found in sysfs, SG_IO pass-through on their block devices, hidraw collections,
// the USB tree from sysfs with string descriptors read through usbfs, lock-file mutexes and
// the X11 desktop. Every kernel call goes through `kernel`, so tests can run the whole
// backend over a double.
class LinuxHost final : public NullPlatform {
public:
    // `mutexFolder` holds the lock files of the named mutexes.
    LinuxHost(std::unique_ptr<Kernel> kernel, std::unique_ptr<Clock> clock, std::string mutexFolder,
              RemovalEvents::SourceFactory removals = udevUsbRemovals);
    ~LinuxHost() override;

    const char* name() const override { return "linux"; }
    Clock& clock() override { return *_clock; }
    NamedMutexes& mutexes() override { return _mutexes; }
    Desktop& desktop() override { return _desktop; }
    Kernel& kernel() { return *_kernel; }

private:
    // The block device holding a letter's file system, for the NTFS format.
    std::string partitionOf(char letter);

    std::unique_ptr<Kernel> _kernel;
    std::unique_ptr<Clock> _clock;
    LockFileMutexes _mutexes;
    LinuxDesktop _desktop;  // last: its event thread ends before the rest goes
};

// Where a user's named mutexes live: $XDG_RUNTIME_DIR/corvane-lock (private to the user and
// gone at log-out), else /run/lock/corvane-lock-<uid>, made with mode 0700 when missing.
std::string mutexFolder();

// The process's Linux backend over the real system (UDV_PLATFORM=linux).
std::unique_ptr<Platform> makeLinuxPlatform();

}  // namespace platform::linuxhost
