/*
 * Describes a fixed emulated USB tree: two host controllers with constant identities, one hub and
 * one keyboard on fixed ports, and a snapshot of where the plugged drives sit. UsbTopology::of
 * collects the plugged records. at() maps a hub name and port to what is found there, walking
 * kDriveSlots in step with that list. The keyboard's descriptors are served from constant byte
 * arrays.
 */
#include "platform/emulated/UsbTopology.h"

#include <cstdio>

#include "emulator/UsbIdentity.h"

namespace platform::emulated {
namespace {

constexpr const char* kRootHub0 = "USB#ROOT_HUB30#4&2a1b5c3d&0&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
constexpr const char* kRootHub1 = "USB#ROOT_HUB20#4&17e4a5f0&0&0#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
constexpr const char* kExternalHub = "USB#VID_05E3&PID_0610#6&3b1a2c4d&0&1#{f18a0e88-c30c-11d0-8815-00a0c906bed8}";
// Reported by portsOf; at() puts fixed devices on port 1 of each root hub, which is why the drive
// slots start at port 2 there.
constexpr std::uint8_t kRootHub0Ports = 4, kRootHub1Ports = 8, kExternalHubPorts = 4;

struct Slot {
    const char* hub;
    std::uint32_t port;
};
// Where the drives go, in order.
constexpr Slot kDriveSlots[] = {
    {kExternalHub, 1}, {kExternalHub, 2}, {kExternalHub, 3}, {kExternalHub, 4}, {kRootHub0, 2},
    {kRootHub0, 3},    {kRootHub0, 4},    {kRootHub1, 2},    {kRootHub1, 3},    {kRootHub1, 4},
    {kRootHub1, 5},    {kRootHub1, 6},    {kRootHub1, 7},    {kRootHub1, 8},
};

}  // namespace

const std::vector<HostController>& hostControllers()
{
    // Built once on first use and returned by reference from then on.
    static const std::vector<HostController> controllers = {
        {"\\\\.\\HCD0",
         "\\\\?\\pci#ven_8086&dev_a36d&subsys_00000000&rev_10#3&11583659&0&a0#{3abf6f2d-71c4-462a-8a92-1e6861e6af27}",
         "PCI\\VEN_8086&DEV_A36D&SUBSYS_00000000&REV_10\\3&11583659&0&A0",
         "{36fc9e60-c465-11cf-8056-444553540000}\\0000", kRootHub0},
        {"\\\\.\\HCD1",
         "\\\\?\\pci#ven_8086&dev_a36e&subsys_00000000&rev_10#3&11583659&0&a8#{3abf6f2d-71c4-462a-8a92-1e6861e6af27}",
         "PCI\\VEN_8086&DEV_A36E&SUBSYS_00000000&REV_10\\3&11583659&0&A8",
         "{36fc9e60-c465-11cf-8056-444553540000}\\0001", kRootHub1},
    };
    return controllers;
}

UsbTopology UsbTopology::of(const std::vector<emulator::DeviceRecord>& devices)
{
    UsbTopology t;
    // Keeps pointers into devices in its order, so that vector must not be resized or destroyed
    // while the topology is in use.
    for (const auto& d : devices)
        if (d.state.plugged)
            t._drives.push_back(&d);
    return t;
}

// Names are compared as whole strings with the three hub constants; any other name gets nullopt.
std::optional<std::uint8_t> UsbTopology::portsOf(const std::string& hub) const
{
    if (hub == kRootHub0)
        return kRootHub0Ports;
    if (hub == kRootHub1)
        return kRootHub1Ports;
    if (hub == kExternalHub)
        return kExternalHubPorts;
    return std::nullopt;
}

PortView UsbTopology::at(const std::string& hub, std::uint32_t port) const
{
    PortView v;
    if (hub == kRootHub0 && port == 1) {
        v.kind = PortView::Kind::Hub;
        v.hub = kExternalHub;
        return v;
    }
    if (hub == kRootHub1 && port == 1) {
        v.kind = PortView::Kind::Keyboard;
        return v;
    }
    // The i-th plugged drive takes the i-th slot. With three drives, external hub ports 1 to 3
    // hold drives and its port 4 reads Empty, and a fifteenth drive has no slot. Ports that are
    // neither fixed nor a filled slot stay Kind::Empty.
    for (std::size_t i = 0; i < std::size(kDriveSlots) && i < _drives.size(); ++i)
        if (hub == kDriveSlots[i].hub && port == kDriveSlots[i].port) {
            v.kind = PortView::Kind::Drive;
            v.drive = _drives[i];
        }
    return v;
}

std::string hidInterfacePath(const emulator::DeviceConfig& config)
{
    char path[256];
    // snprintf cuts the path at 255 characters if the serial is long; vendor and product ids print
    // as four lower-case hex digits.
    std::snprintf(path, sizeof path, "\\\\?\\hid#vid_%04x&pid_%04x#7&%s&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                  config.vendorId, emulator::hidModeProductId(config), config.serial.c_str());
    return path;
}

std::array<std::uint8_t, 18> keyboardDeviceDescriptor()
{
    return {18, 1, 0x00, 0x02, 0, 0, 0, 8, 0x6D, 0x04, 0x1C, 0xC3, 0x00, 0x01, 1, 2, 0, 1};
}

std::array<std::uint8_t, 7> keyboardEndpoint() { return {7, 5, 0x81, 3, 8, 0, 10}; }

std::optional<std::vector<std::uint8_t>> keyboardDescriptor(std::uint16_t wValue)
{
    // wValue carries the descriptor type in its high byte and the index in its low byte, as in
    // GET_DESCRIPTOR; unknown values, such as a string index above 2, return nullopt.
    switch (wValue) {
    case 0x0100: {
        const auto d = keyboardDeviceDescriptor();
        return std::vector<std::uint8_t>(d.begin(), d.end());
    }
    case 0x0200: {
        // One boot-keyboard interface with its HID descriptor and one interrupt endpoint.
        std::vector<std::uint8_t> c{9, 2, 34, 0, 1, 1, 0, 0xA0, 50, 9, 4, 0, 0, 1, 3, 1, 1, 0,
                                    9, 0x21, 0x11, 0x01, 0, 1, 0x22, 65, 0};
        // The endpoint descriptor is appended after the fixed bytes to complete the configuration
        // set.
        const auto e = keyboardEndpoint();
        c.insert(c.end(), e.begin(), e.end());
        return c;
    }
    case 0x0300: return std::vector<std::uint8_t>{4, 3, 0x09, 0x04};
    case 0x0301: return std::vector<std::uint8_t>{10, 3, 'L', 0, 'o', 0, 'g', 0, 'i', 0};
    case 0x0302: return std::vector<std::uint8_t>{8, 3, 'K', 0, 'b', 0, 'd', 0};
    default: return std::nullopt;
    }
}

}  // namespace platform::emulated
