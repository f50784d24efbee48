#pragma once
#include <memory>
#include <string>

#include "emulator/DeviceStore.h"
#include "platform/emulated/HostDrives.h"
#include "platform/emulated/HostVolumes.h"
#include "platform/null/NullPlatform.h"

namespace platform::emulated {

// Disk and CD-ROM interfaces of the stand-in drives' LUNs (and of the host's own disk),
// with their parents' USB instance ids.
class HostInterfaces final : public DeviceInterfaces {
public:
    explicit HostInterfaces(emulator::DeviceStore& store) : _store(store) {}
    bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) override;

private:
    emulator::DeviceStore& _store;
};

// A Windows 10 workstation; the process is an administrator or not as configured.
class HostRights final : public Rights {
public:
    explicit HostRights(bool administrator) : _administrator(administrator) {}
    bool osVersion(OsVersion& out) override
    {
        out = OsVersion{10, 0, 19045, 1};
        return true;
    }
    std::optional<bool> administratorsMember() override { return _administrator; }

private:
    bool _administrator;
};

// The emulated host: drive letters, volumes, storage interfaces, rights and clock over the
// stand-in drives of one state directory. The USB tree and HID come with the drives' USB side.
class EmulatedHost final : public NullPlatform {
public:
    EmulatedHost(std::string stateDirectory, std::unique_ptr<Clock> clock, bool administrator = true);

    const char* name() const override { return "emulated"; }
    Clock& clock() override { return *_clock; }
    Drives& drives() override { return _drives; }
    Volumes& volumes() override { return _volumes; }
    DeviceInterfaces& deviceInterfaces() override { return _interfaces; }
    Rights& rights() override { return _rights; }

    emulator::DeviceStore& store() { return _store; }

private:
    emulator::DeviceStore _store;
    std::unique_ptr<Clock> _clock;
    HostDrives _drives;
    HostVolumes _volumes;
    HostInterfaces _interfaces;
    HostRights _rights;
};

}  // namespace platform::emulated
