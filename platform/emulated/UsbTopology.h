#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "emulator/DeviceFolder.h"

namespace platform::emulated {

// The emulated host's USB tree. Two host controllers, each reached by name ("\\.\HCD0",
// "\\.\HCD1") and by its interface path, so a scan meets every device twice. Root hub 0 has
// 4 ports with an external 4-port hub on port 1; root hub 1 has 8 ports with a keyboard on
// port 1. The plugged stand-in drives, in serial order, take the external hub's ports, then
// ports 2-4 of root hub 0, then ports 2-8 of root hub 1 (drives beyond these 14 ports are
// not on the tree).
struct HostController {
    std::string name;           // "\\.\HCD<n>"
    std::string interfacePath;  // its path in the host-controller interface class
    std::string instanceId;
    std::string driverKey;
    std::string rootHub;        // the root hub's name (open it as "\\.\" + name)
};
const std::vector<HostController>& hostControllers();

// What a hub port holds.
struct PortView {
    enum class Kind { Empty, Hub, Drive, Keyboard } kind = Kind::Empty;
    std::string hub;                           // Kind::Hub: its name
    const emulator::DeviceRecord* drive = nullptr;  // Kind::Drive (owned with the topology's records)
};

// The tree with the drives plugged at the moment it was taken.
class UsbTopology {
public:
    // The plugged drives among `devices` (sorted by serial), which must outlive the tree.
    static UsbTopology of(const std::vector<emulator::DeviceRecord>& devices);
    // The number of ports of a hub of the tree; nothing for a name that is no hub.
    std::optional<std::uint8_t> portsOf(const std::string& hub) const;
    PortView at(const std::string& hub, std::uint32_t port) const;
    const std::vector<const emulator::DeviceRecord*>& drives() const { return _drives; }

private:
    std::vector<const emulator::DeviceRecord*> _drives;
};

// Path of a drive's HID collection in the HID interface class (its last field names the
// drive's exchange mutex).
std::string hidInterfacePath(const emulator::DeviceConfig& config);

// The keyboard: a HID device that is not ours (it cannot be opened for reports).
inline constexpr const char* kKeyboardHidPath =
    "\\\\?\\hid#vid_046d&pid_c31c&mi_00#8&2c1d3e4f&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
std::array<std::uint8_t, 18> keyboardDeviceDescriptor();
std::array<std::uint8_t, 7> keyboardEndpoint();
// Its descriptor for a GET_DESCRIPTOR wValue, if it has one.
std::optional<std::vector<std::uint8_t>> keyboardDescriptor(std::uint16_t wValue);

}  // namespace platform::emulated
