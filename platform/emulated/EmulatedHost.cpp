#include "platform/emulated/EmulatedHost.h"

#include <cstdio>

namespace platform::emulated {

bool HostInterfaces::list(InterfaceClass cls, std::vector<DeviceInterface>& out)
{
    out.clear();
    if (cls != InterfaceClass::Disk && cls != InterfaceClass::CdRom)
        return true;
    const bool wantCdrom = cls == InterfaceClass::CdRom;
    for (const auto& unit : HostSnapshot::take(_store).units) {
        if (unit.cdrom != wantCdrom)
            continue;
        DeviceInterface i;
        i.path = interfacePath(unit);
        if (unit.foreign) {
            i.instanceId = "SCSI\\DISK&VEN_ATA&PROD_HOST_SYSTEM_DISK\\4&1F2E3D4C&0&000000";
            i.parentInstanceId = "PCI\\VEN_8086&DEV_A352&SUBSYS_00000000&REV_10\\3&11583659&0&B8";
        } else {
            char parent[128];
            std::snprintf(parent, sizeof parent, "USB\\VID_%04X&PID_%04X\\%s", unit.vendorId, unit.productId,
                          unit.interfaceId.c_str());
            i.parentInstanceId = parent;
            i.instanceId = std::string("USBSTOR\\") + (unit.cdrom ? "CDROM" : "DISK") +
                           "&VEN_CORVANE&PROD_SECURE_DRIVE&REV_1.00\\" + unit.interfaceId + "&" +
                           std::to_string(unit.lun);
        }
        out.push_back(std::move(i));
    }
    return true;
}

EmulatedHost::EmulatedHost(std::string stateDirectory, std::unique_ptr<Clock> clock, bool administrator)
    : _store(std::move(stateDirectory)),
      _clock(std::move(clock)),
      _drives(_store),
      _volumes(_store, administrator),
      _interfaces(_store),
      _rights(administrator)
{
}

}  // namespace platform::emulated
