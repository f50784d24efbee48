#pragma once
#include "platform/Clock.h"
#include "platform/DeviceInterfaces.h"
#include "platform/emulated/HostView.h"

namespace platform::emulated {

// Device interfaces of the emulated host: disk and CD-ROM interfaces of the stand-in drives'
// LUNs (and of the host's own disk) with their parents' USB instance ids, the HID collections
// (a keyboard, then each drive in HID mode that is back on its port) and the two USB host
// controllers.
class HostInterfaces final : public DeviceInterfaces {
public:
    HostInterfaces(HostView& view, Clock& clock) : _view(view), _clock(clock) {}
    bool list(InterfaceClass cls, std::vector<DeviceInterface>& out) override;

private:
    void storage(bool cdrom, std::vector<DeviceInterface>& out);
    void hid(std::vector<DeviceInterface>& out);

    HostView& _view;
    Clock& _clock;
};

}  // namespace platform::emulated
