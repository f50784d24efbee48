#pragma once
#include <map>
#include <memory>
#include <mutex>

#include "emulator/DeviceStore.h"
#include "emulator/VolumeHold.h"
#include "platform/Volumes.h"
#include "platform/emulated/HostSnapshot.h"
#include "platform/emulated/HostView.h"

namespace platform::emulated {

// Volumes and storage interfaces of the emulated host. A volume opened with data access
// holds it shared (a file lock, so other processes count too); locking it needs every other
// such holder gone, as on Windows, and while it is locked nobody else can open it.
// Pass-through goes to the stand-in drive and LUN behind the volume; a process that is no
// administrator is refused it (access denied), but may open and lock volumes.
class HostVolumes final : public Volumes {
public:
    HostVolumes(HostView& view, bool administrator) : _view(view), _administrator(administrator) {}

    OsHandle open(char letter, std::uint32_t accessMask, std::uint32_t shareMode, std::uint32_t flags,
                  int& osError) override;
    OsHandle openPath(const std::string& path, std::uint32_t accessMask, std::uint32_t shareMode,
                      int& osError) override;
    void close(OsHandle handle) override;
    int lock(OsHandle handle) override;
    int unlock(OsHandle handle) override;
    int dismount(OsHandle handle) override;
    PassThroughOutcome passThrough(OsHandle handle, const PassThroughRequest& request) override;
    int deviceNumber(OsHandle handle, StorageDeviceNumber& out) override;

private:
    struct Open {
        HostUnit unit;
        bool dataAccess = false;
        bool locked = false;
        bool isInterface = false;
        std::unique_ptr<emulator::VolumeHold> hold;  // shared while open, exclusive while locked
    };
    Open* find(OsHandle handle);
    OsHandle add(Open open);

    HostView& _view;
    bool _administrator;
    std::mutex _mutex;
    std::map<OsHandle, Open> _open;
    OsHandle _next = 0x100;
};

// The storage interface path of a unit, as the interface lists give it.
std::string interfacePath(const HostUnit& unit);

}  // namespace platform::emulated
