#pragma once
#include <memory>
#include <string>

#include "platform/host/LockFileMutexes.h"
#include "platform/linux/Kernel.h"
#include "platform/linux/LinuxDesktop.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/LinuxHid.h"
#include "platform/linux/LinuxInterfaces.h"
#include "platform/linux/LinuxRights.h"
#include "platform/linux/LinuxUsbHubs.h"
#include "platform/linux/LinuxVolumes.h"
#include "platform/linux/StorageUnits.h"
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

    // Drives, volumes, interfaces, HID, the USB tree and rights, all over the kernel.
    Drives& drives() override { return _drives; }
    Volumes& volumes() override { return _volumes; }
    Hid& hid() override { return _hid; }
    UsbHubs& usbHubs() override { return _usbHubs; }
    DeviceInterfaces& deviceInterfaces() override { return _interfaces; }
    Rights& rights() override { return _rights; }

private:
    // The block device holding a letter's file system, for the NTFS format.
    std::string partitionOf(char letter);

    std::unique_ptr<Kernel> _kernel;
    std::unique_ptr<Clock> _clock;
    StorageUnits _units;
    LinuxDrives _drives;
    LinuxVolumes _volumes;
    LinuxHid _hid;
    LinuxUsbHubs _usbHubs;
    LinuxInterfaces _interfaces;
    LinuxRights _rights;
    LockFileMutexes _mutexes;
    LinuxDesktop _desktop;  // last: its event thread ends before the rest goes
};

// Where a user's named mutexes live: $XDG_RUNTIME_DIR/corvane-lock (private to the user and
// gone at log-out), else /run/lock/corvane-lock-<uid>, made with mode 0700 when missing.
std::string mutexFolder();

// The process's Linux backend over the real system (UDV_PLATFORM=linux).
std::unique_ptr<Platform> makeLinuxPlatform();

}  // namespace platform::linuxhost
