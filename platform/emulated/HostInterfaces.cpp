/*
 * Lists the emulated host's device interfaces by class from the current HostView build: storage
 * interfaces come from the snapshot's units, HID collections from the USB topology's drives, and
 * host controllers from the fixed controller table. Each entry pairs an interface path with an
 * instance id and, where there is one, its parent's instance id, so a caller can walk from a
 * volume's interface up to the USB device above it.
 */
#include "platform/emulated/HostInterfaces.h"

#include <cstdio>

#include "emulator/UsbDevice.h"
#include "emulator/UsbIdentity.h"
#include "platform/emulated/HostVolumes.h"
#include "platform/emulated/UsbTopology.h"

namespace platform::emulated {
namespace {

// Builds a USB device instance id; e.g. ids 0x1234 and 0x5678 with serial "ABC" give
// USB\VID_1234&PID_5678\ABC. A serial too long for the buffer is cut off by snprintf.
std::string usbParent(std::uint16_t vendorId, std::uint16_t productId, const std::string& serial)
{
    char parent[128];
    std::snprintf(parent, sizeof parent, "USB\\VID_%04X&PID_%04X\\%s", vendorId, productId, serial.c_str());
    return parent;
}

}  // namespace

bool HostInterfaces::list(InterfaceClass cls, std::vector<DeviceInterface>& out)
{
    // Every class starts from an empty list, and the call reports success for each of them.
    out.clear();
    switch (cls) {
    case InterfaceClass::Disk: storage(false, out); break;
    case InterfaceClass::CdRom: storage(true, out); break;
    case InterfaceClass::Hid: hid(out); break;
    case InterfaceClass::UsbHostController:
        for (const auto& c : hostControllers())
            out.push_back({c.interfacePath, c.instanceId, ""});
        break;
    }
    return true;
}

void HostInterfaces::storage(bool cdrom, std::vector<DeviceInterface>& out)
{
    const auto view = _view.current();
    for (const auto& unit : view->snapshot.units) {
        if (unit.cdrom != cdrom)
            continue;
        DeviceInterface i;
        i.path = interfacePath(unit);
        if (unit.foreign) {
            i.instanceId = "SCSI\\DISK&VEN_ATA&PROD_HOST_SYSTEM_DISK\\4&1F2E3D4C&0&000000";
            i.parentInstanceId = "PCI\\VEN_8086&DEV_A352&SUBSYS_00000000&REV_10\\3&11583659&0&B8";
        } else {
            // Our units carry the ids of the drive's present mode (set in HostSnapshot::of), so
            // this parent id changes when the drive switches mode.
            i.parentInstanceId = usbParent(unit.vendorId, unit.productId, unit.interfaceId);
            i.instanceId = std::string("USBSTOR\\") + (unit.cdrom ? "CDROM" : "DISK") +
                           "&VEN_CORVANE&PROD_SECURE_DRIVE&REV_1.00\\" + unit.interfaceId + "&" +
                           std::to_string(unit.lun);
        }
        out.push_back(std::move(i));
    }
}

void HostInterfaces::hid(std::vector<DeviceInterface>& out)
{
    out.push_back({kKeyboardHidPath, "HID\\VID_046D&PID_C31C&MI_00\\8&2C1D3E4F&0&0000",
                   "USB\\VID_046D&PID_C31C&MI_00\\7&1A2B3C4D&0&0000"});
    const std::uint64_t now = _clock.nowMs();
    const auto view = _view.current();
    // hidPaths comes from the same Built as drives, so index i names the same drive in both.
    const auto& drives = view->topology.drives();
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const auto& d = *drives[i];
        if (!d.state.hidMode || !emulator::onPort(d.state, now))
            continue;
        const emulator::UsbIds ids = emulator::currentIds(d.config, d.state);
        char instance[160];
        std::snprintf(instance, sizeof instance, "HID\\VID_%04X&PID_%04X\\7&%s&0&0000", ids.vendorId, ids.productId,
                      d.config.serial.c_str());
        out.push_back({view->hidPaths[i], instance, usbParent(ids.vendorId, ids.productId, d.config.serial)});
    }
}

}  // namespace platform::emulated
