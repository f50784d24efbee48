#pragma once
#include <memory>
#include <optional>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/emulated/HostDesktop.h"
#include "platform/emulated/HostDriveFiles.h"
#include "platform/emulated/HostDrives.h"
#include "platform/emulated/HostHid.h"
#include "platform/emulated/HostInterfaces.h"
#include "platform/host/LockFileMutexes.h"
#include "platform/emulated/HostRights.h"
#include "platform/emulated/HostUsbTree.h"
#include "platform/emulated/HostView.h"
#include "platform/emulated/HostVolumes.h"
#include "platform/null/NullPlatform.h"

namespace platform::emulated {

// The emulated host over the stand-in drives of one state directory: drive letters,
// volumes, storage and HID interfaces, the USB tree, HID collections, named mutexes, rights,
// clock, files on the drives (HostDriveFiles) and the desktop (HostDesktop). `osVersion` nothing: the version cannot be read.
class EmulatedHost final : public NullPlatform {
public:
    EmulatedHost(std::string stateDirectory, std::unique_ptr<Clock> clock, bool administrator = true,
                 std::optional<OsVersion> osVersion = kDefaultOsVersion);

    const char* name() const override { return "emulated"; }
    Clock& clock() override { return *_clock; }
    Drives& drives() override { return _drives; }
    Volumes& volumes() override { return _volumes; }
    Hid& hid() override { return _hid; }
    UsbHubs& usbHubs() override { return _usb; }
    DeviceInterfaces& deviceInterfaces() override { return _interfaces; }
    Rights& rights() override { return _rights; }
    NamedMutexes& mutexes() override { return _mutexes; }
    Desktop& desktop() override { return _desktop; }
    Files& files() override { return _files; }

    emulator::DeviceStore& store() { return _store; }

private:
    emulator::DeviceStore _store;
    std::unique_ptr<Clock> _clock;
    HostView _view;  // what the parts below read about the drives
    HostDrives _drives;
    HostVolumes _volumes;
    HostInterfaces _interfaces;
    HostRights _rights;
    HostUsbTree _usb;
    HostHid _hid;
    LockFileMutexes _mutexes;
    HostDriveFiles _files;
    HostDesktop _desktop;  // last: its watcher thread stops before the rest goes
};

}  // namespace platform::emulated
