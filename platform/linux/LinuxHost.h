#pragma once
#include <memory>
#include <string>

#include "platform/linux/Kernel.h"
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
    LinuxHost(std::unique_ptr<Kernel> kernel, std::unique_ptr<Clock> clock, std::string mutexFolder);
    ~LinuxHost() override;

    const char* name() const override { return "linux"; }
    Clock& clock() override { return *_clock; }
    Kernel& kernel() { return *_kernel; }

    // Drives, volumes, interfaces, HID, the USB tree and rights, all over the kernel.
    Drives& drives() override { return _drives; }
    Volumes& volumes() override { return _volumes; }
    Hid& hid() override { return _hid; }
    UsbHubs& usbHubs() override { return _usbHubs; }
    DeviceInterfaces& deviceInterfaces() override { return _interfaces; }
    Rights& rights() override { return _rights; }

private:
    std::unique_ptr<Kernel> _kernel;
    std::unique_ptr<Clock> _clock;

    StorageUnits _units;
    LinuxDrives _drives;
    LinuxVolumes _volumes;
    LinuxHid _hid;
    LinuxUsbHubs _usbHubs;
    LinuxInterfaces _interfaces;
    LinuxRights _rights;
};

// The process's Linux backend over the real system (UDV_PLATFORM=linux).
std::unique_ptr<Platform> makeLinuxPlatform();

}  // namespace platform::linuxhost
