#pragma once
#include "emulator/DeviceStore.h"
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"

namespace platform::emulated {

// Device interfaces of the emulated host: disk and CD-ROM interfaces of the stand-in drives'
// LUNs (and of the host's own disk) with their parents' USB instance ids, the HID collections
// (a keyboard, then each drive in HID mode that is back on its port) and the two USB host
// controllers.
class HostInterfaces final : public DeviceInterfaces {
public:
    HostInterfaces(emulator::DeviceStore& store, Clock& clock) : _store(store), _clock(clock) {}
    bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) override;

private:
    void storage(bool cdrom, std::vector<DeviceInterface>& out);
    void hid(std::vector<DeviceInterface>& out);

    emulator::DeviceStore& _store;
    Clock& _clock;
};

}  // namespace platform::emulated
